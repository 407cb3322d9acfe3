// The caller-log scan: the calls, the new users' calls and the first line's
// stamp for AnalysisState, and the calls of each top-ten entry. The caller
// log is optional, and the scan reports nothing: a log that cannot be read
// ends it quietly with what it had counted. One reading of the log serves
// both top-ten reports.
//
// Its line, columns from 1: 3-13 the stamp (taken from the first line only),
// 18 "*" for a new user, 20 on the caller's name. A line is a call when it
// has at least 20 characters and columns 20-24 are not "SYSOP" as read.
#ifndef KW_ANALYSER_CALLER_LOG_H_
#define KW_ANALYSER_CALLER_LOG_H_

#include <cstdint>
#include <vector>

#include "analyser/top_ten_report.h"

// The users whose calls the next reading of the caller log counts too,
// beside the entries of the table it is given: the other report's, so that
// its scan needs no reading of its own.
void CountCallsAlsoOf(const std::vector<ShortString<kUserNameMax>>& names);

// Counts the calls of entries 1 to count of the table into their calls,
// from the caller log named in AnalysisState, read once per run: a scan
// whose entries were all counted by an earlier one takes that one's counts.
void ScanCallerLog(int16_t count, TopTenTable& table);

#endif  // KW_ANALYSER_CALLER_LOG_H_
