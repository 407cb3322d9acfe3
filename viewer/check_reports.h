// CheckReports: the viewer refuses to start unless the analyser's three
// reports are present, and learns when the analysis was made; StampText, the
// file time as the viewer shows it, "dd/mm/yy  hh:mm:ss".
#ifndef KW_VIEWER_CHECK_REPORTS_H_
#define KW_VIEWER_CHECK_REPORTS_H_

#include "common/file_time.h"
#include "common/short_string.h"

// The analysis stamp, "dd/mm/yy  hh:mm": when "KW_UP10.TXT" was last written.
using AnalysisStamp = ShortString<15>;

// Returns the analysis stamp when all three reports are present and
// "KW_UP10.TXT" is not read-only and opens for reading. Otherwise writes the error
// lines where the cursor stands and ends the program with exit code 1.
AnalysisStamp CheckReports();

// The set holds the callers' report, which the analyser writes when it is
// asked for it; as the other reports, another account's link or a device
// under its name counts as none.
bool CallersReportIsThere();

// Day, month, year, hour, minute and second as two-digit fields:
// day "/" month "/" year, two blanks, hour ":" minute ":" second.
ShortString<18> StampText(const FileTime& time);

#endif  // KW_VIEWER_CHECK_REPORTS_H_
