// What KW_TALLY --help and --version print: the Unix usage text, beside the
// DOS syntax screen that '/?' shows.
#ifndef KW_ANALYSER_USAGE_TEXT_H_
#define KW_ANALYSER_USAGE_TEXT_H_

#include "common/unix_usage.h"

[[nodiscard]] UsageTexts TallyUsageTexts();

#endif  // KW_ANALYSER_USAGE_TEXT_H_
