// The text of the three reports, byte for byte as KW_TALLY writes them:
// lines ended by CR LF, numbers in decimal of at most 8 characters, names
// filled with full stops, counts right-aligned. Written here in a few lines
// of its own rather than taken from analyser/, so that the tool depends on
// nothing there and checks KW_TALLY's layout as well as its counts.
#ifndef KW_BENCH_IDEAL_REPORT_TEXT_H_
#define KW_BENCH_IDEAL_REPORT_TEXT_H_

#include <cstdint>
#include <string>
#include <vector>

struct TopTenEntry {
  std::string userName;
  int32_t firstCount;   // the report's key: uploads in the upload report
  int32_t secondCount;  // the other count
  int32_t calls;
};

// What the caller log adds to both top-ten reports.
struct ActivityTotals {
  bool callerLog = false;     // a caller log was read
  std::string callerLogName;  // as the report names it
  std::string stamp;          // columns 3-13 of its first line, upper-cased
  int32_t calls = 0;
  int32_t newUsers = 0;
  int32_t downloads = 0;  // the transfer log's totals
  int32_t uploads = 0;
};

struct FileEntry {
  std::string fileName;
  int32_t downloads;
};

enum class TopTenKind { kUploads, kDownloads };

std::string TopTenReportText(TopTenKind kind, const std::vector<TopTenEntry>& entries, const ActivityTotals& totals);
std::string TopFilesReportText(const std::vector<FileEntry>& entries, int32_t totalDownloads, int32_t differentFiles);

#endif  // KW_BENCH_IDEAL_REPORT_TEXT_H_
