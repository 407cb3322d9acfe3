// ShowReport: one report copied to the screen as the analyser wrote it,
// until the operator presses a key.
#ifndef KW_VIEWER_SHOW_REPORT_H_
#define KW_VIEWER_SHOW_REPORT_H_

#include "common/short_string.h"

// Shows the report of that name from the current directory in cyan, then
// waits for any key. A report that cannot be read gives an error line on the
// page; the program goes on.
void ShowReport(const ShortString<255>& reportName);

#endif  // KW_VIEWER_SHOW_REPORT_H_
