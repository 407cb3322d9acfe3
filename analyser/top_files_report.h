// The file-statistics phase, the last of a run: the per-file scratch file
// KW_STAT.TMP written from the run's file tally, sorted by downloads, and
// KW_DNFIL.TXT with the fifteen most downloaded files and the totals.
#ifndef KW_ANALYSER_TOP_FILES_REPORT_H_
#define KW_ANALYSER_TOP_FILES_REPORT_H_

#include <cstdint>

#include "analyser/run_lists.h"
#include "analyser/tally_table.h"
#include "common/phase_status.h"
#include "common/short_string.h"
#include "platform/dos_file.h"

constexpr int kTopFilesEntries = 15;

// The whole phase: its progress line, the scratch file, then the report,
// written into newReport and held open for the run to publish. The status
// is the failing step's: "Could not create temporary file !" for the
// scratch file, "Could not create file statistics !" for the report.
PhaseStatus CreateFileStatistics(const FileTallyTable& files, const ReportExtras& extras, DosFile* newReport);

// Writes the file tally's records into KW_STAT.TMP, in the order of each
// file's first download, and hands the file on open.
PhaseStatus WriteFileScratch(const FileTallyTable& files, DosFile* scratch);

// Sorts KW_STAT.TMP (its records read from the tally), writes the report
// (a run of a period says so in its last line) and deletes the scratch file.
PhaseStatus WriteTopFilesReport(const FileTallyTable& files, DosFile scratch, const ReportExtras& extras,
                                DosFile* newReport);

// Entry i (from 1): its number, the 12-column name filled with full stops to
// 20, the count right-aligned in 8.
ShortString<255> TopFilesEntryLine(int i, const ShortString<255>& fileName, int32_t downloads);
// "N download sessions on M different files."
ShortString<255> TopFilesTotalsLine(int32_t totalDownloads, int32_t differentFiles);

#endif  // KW_ANALYSER_TOP_FILES_REPORT_H_
