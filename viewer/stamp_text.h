// StampText: a file time as the viewer shows it, "dd/mm/yy  hh:mm:ss".
#ifndef KW_VIEWER_STAMP_TEXT_H_
#define KW_VIEWER_STAMP_TEXT_H_

#include "platform/file_time.h"
#include "platform/short_string.h"

// Day, month, year, hour, minute and second as two-digit fields:
// day "/" month "/" year, two blanks, hour ":" minute ":" second.
ShortString<18> StampText(const FileTime& time);

#endif  // KW_VIEWER_STAMP_TEXT_H_
