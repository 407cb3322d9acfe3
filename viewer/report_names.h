// The three reports the viewer shows, as the analyser names them.
#ifndef KW_VIEWER_REPORT_NAMES_H_
#define KW_VIEWER_REPORT_NAMES_H_

inline constexpr const char kUploadReportName[] = "KW_UP10.TXT";
inline constexpr const char kDownloadReportName[] = "KW_DN10.TXT";
inline constexpr const char kFilesReportName[] = "KW_DNFIL.TXT";

#endif  // KW_VIEWER_REPORT_NAMES_H_
