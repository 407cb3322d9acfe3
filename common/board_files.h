// The fixed names of the files the two programs share in a board directory:
// the analyser writes the reports that the viewer shows. Every name is upper
// case and without a directory, so each names a file in the current one.
#ifndef KW_COMMON_BOARD_FILES_H_
#define KW_COMMON_BOARD_FILES_H_

// The reports, and the names each is written under before it replaces the
// previous one.
inline constexpr const char kUploadReportName[] = "KW_UP10.TXT";
inline constexpr const char kDownloadReportName[] = "KW_DN10.TXT";
inline constexpr const char kFilesReportName[] = "KW_DNFIL.TXT";
inline constexpr const char kUploadReportNewName[] = "KW_UP10.NEW";
inline constexpr const char kDownloadReportNewName[] = "KW_DN10.NEW";
inline constexpr const char kFilesReportNewName[] = "KW_DNFIL.NEW";
// The callers' report, which a run asked for it adds to the set.
inline constexpr const char kCallersReportName[] = "KW_CALL10.TXT";
inline constexpr const char kCallersReportNewName[] = "KW_CALL10.NEW";

// The analyser's scratch files and its sort trace.
inline constexpr const char kUploadScratchName[] = "KW_UP.TMP";
inline constexpr const char kDownloadScratchName[] = "KW_DN.TMP";
inline constexpr const char kFileScratchName[] = "KW_STAT.TMP";
inline constexpr const char kTraceName[] = "DEBUG";

// The journal of a publish under way: the new reports it puts in place.
inline constexpr const char kPublishJournalName[] = "KW_TALLY.PUB";

// The file whose lock keeps two runs of the analyser in one board apart.
inline constexpr const char kLockName[] = "KW_TALLY.LCK";

#endif  // KW_COMMON_BOARD_FILES_H_
