// The file-statistics phase, the last of a run: the per-file scratch file
// KW_STAT.TMP written from the run's file tallies, sorted by downloads, and
// KW_DNFIL.TXT with the fifteen most downloaded files and the totals; then
// the run's three new reports replace the previous ones.
#ifndef KW_ANALYSER_TOP_FILES_REPORT_H_
#define KW_ANALYSER_TOP_FILES_REPORT_H_

#include <cstdint>

#include "platform/short_string.h"

constexpr int kTopFilesEntries = 15;

// The whole phase; a failure ends the run with its step's message.
void CreateFileStatistics();

// Sorts KW_STAT.TMP, writes the report and deletes the scratch file; a
// failure ends the run with "Could not create file statistics !".
void WriteTopFilesReport();

// Entry i (from 1): its number, the 12-column name filled with full stops to
// 20, the count right-aligned in 8.
ShortString<255> TopFilesEntryLine(int i, const ShortString<255>& fileName, int32_t downloads);
// "N download sessions on M different files."
ShortString<255> TopFilesTotalsLine(int32_t totalDownloads, int32_t differentFiles);

#endif  // KW_ANALYSER_TOP_FILES_REPORT_H_
