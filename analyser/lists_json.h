// The run's lists as one UTF-8 JSON document, for scripts (--json=FILE):
//   {"generated": "2026-12-01T04:00:00+01:00", "period": {"since":
//   "2026-11-01", "until": "2026-11-30"} or null, "transferLog": "FILES.LOG",
//   "callerLog": "ACTIVITY.LOG" or null, "uploaders": [{"rank": 1, "name":
//   "BJØRN ÅSEN", "uploads": 24, "downloads": 104, "calls": 95 or null}, ...],
//   "downloaders": [...], "files": [{"rank": 1, "name": "A.ZIP",
//   "downloads": 17}, ...], "callers": [{"rank": 1, "name": ..., "calls":
//   ...}] (with --callers), "totals": {"uploads", "downloads",
//   "downloadSessions", "differentFiles", "calls", "newUsers", "firstCall"}}
// Each list holds exactly the entries of its report in the same order with
// the same counts; a count the report shows as n/a is null. Names are the
// reports' names decoded from code page 865, their trailing blanks out.
#ifndef KW_ANALYSER_LISTS_JSON_H_
#define KW_ANALYSER_LISTS_JSON_H_

#include <string>

#include "analyser/driver.h"
#include "analyser/run_lists.h"
#include "platform/clock.h"

std::string ListsJson(const RunLists& lists, const AnalysisRecord& state, const ReportExtras& extras,
                      bool withCallers, const LocalTime& generated);

// "2026-12-01T04:00:00+01:00".
std::string IsoTime(const LocalTime& time);

#endif  // KW_ANALYSER_LISTS_JSON_H_
