// The callers' report, KW_CALL10.TXT, which a run asked for it (--callers)
// writes after the two top-ten reports, in their look: "TOP 10 CALLERS", a
// heading, the ten users with most calls (ties in the order of their first
// call) with their uploads and downloads from the transfer log, then the
// activity line and the totals as the other reports have them.
#ifndef KW_ANALYSER_TOP_CALLERS_REPORT_H_
#define KW_ANALYSER_TOP_CALLERS_REPORT_H_

#include "analyser/caller_log.h"
#include "analyser/driver.h"
#include "analyser/run_lists.h"
#include "analyser/tally_table.h"
#include "common/phase_status.h"
#include "platform/dos_file.h"

// Writes the new report into newReport, held open for the run to publish,
// from the reading of the caller log (made now if no report made it, the
// reading counting every caller) and the user tally. Its failure message is
// "Could not create caller statistics !".
PhaseStatus CreateCallersReport(CallerLogReading* callerLog, const UserTallyTable& users,
                                const ReportExtras& extras, AnalysisRecord* state, DosFile* newReport);

#endif  // KW_ANALYSER_TOP_CALLERS_REPORT_H_
