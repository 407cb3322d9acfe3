// What KW_VIEW --help and --version print.
#ifndef KW_VIEWER_USAGE_TEXT_H_
#define KW_VIEWER_USAGE_TEXT_H_

#include "common/unix_usage.h"

[[nodiscard]] UsageTexts ViewUsageTexts();

#endif  // KW_VIEWER_USAGE_TEXT_H_
