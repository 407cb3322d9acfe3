// The fixed names of the files an analyser run makes in the current
// directory: the scratch files, the reports and the sort trace.
#ifndef KW_ANALYSER_RUN_FILES_H_
#define KW_ANALYSER_RUN_FILES_H_

inline constexpr const char kUploadScratchName[] = "KW_UP.TMP";
inline constexpr const char kDownloadScratchName[] = "KW_DN.TMP";
inline constexpr const char kFileScratchName[] = "KW_STAT.TMP";

inline constexpr const char kUploadReportName[] = "KW_UP10.TXT";
inline constexpr const char kDownloadReportName[] = "KW_DN10.TXT";
inline constexpr const char kFilesReportName[] = "KW_DNFIL.TXT";

inline constexpr const char kTraceName[] = "DEBUG";

#endif  // KW_ANALYSER_RUN_FILES_H_
