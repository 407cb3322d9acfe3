// A plain model of what KW_TALLY must write, for inputs small enough for it:
// the text-line rules, the two tallies, the exchange sort done in full, the
// caller-log scan and the report layouts, each written the obvious way on
// std::string, sharing no code with the analyser. The hostile-input tests and
// the analysis fuzzer compare the real reports with it.
#ifndef KW_TESTS_SUPPORT_REFERENCE_MODEL_H_
#define KW_TESTS_SUPPORT_REFERENCE_MODEL_H_

#include <algorithm>
#include <cstdint>
#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/report_set.h"

namespace reference_model {

constexpr size_t kLineMax = 255;

// The lines of a text file: the text ends at the first Ctrl-Z; a line ends at
// CR (an LF right after it belongs to it) or at a lone LF; a longer line
// keeps its first 255 characters. Text after the last line end is a line.
inline std::vector<std::string> TextLines(const std::string& bytes) {
  const std::string text = bytes.substr(0, bytes.find('\x1A'));
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find_first_of("\r\n", at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, std::min(end - at, kLineMax)));
    at = end;
    if (at < text.size() && text[at] == '\r') {
      ++at;
      if (at < text.size() && text[at] == '\n') ++at;
    } else if (at < text.size()) {
      ++at;
    }
  }
  return lines;
}

inline std::string Upper(std::string text) {
  for (char& c : text) {
    unsigned char b = static_cast<unsigned char>(c);
    if (b >= 'a' && b <= 'z') b = static_cast<unsigned char>(b - 32);
    else if (b == 145) b = 146;  // æ Æ
    else if (b == 155) b = 157;  // ø Ø
    else if (b == 134) b = 143;  // å Å
    c = static_cast<char>(b);
  }
  return text;
}

// Columns from 1, as many characters as there are.
inline std::string Columns(const std::string& line, size_t first, size_t count) {
  if (first > line.size()) return {};
  return line.substr(first - 1, count);
}

inline std::string Number(int64_t value) { return std::to_string(value).substr(0, 8); }
inline std::string Right(const std::string& text, size_t width, char fill = ' ') {
  return text.size() >= width ? text : std::string(width - text.size(), fill) + text;
}
inline std::string Left(const std::string& text, size_t width, char fill = ' ') {
  return text.size() >= width ? text : text + std::string(width - text.size(), fill);
}

struct Tally {
  std::string key;  // the user name or the file name
  int64_t uploads = 0;
  int64_t downloads = 0;
  int64_t calls = 0;
};

// Largest first. Pass i compares place i with every later place in turn and
// exchanges when place i's key is strictly less; the first passes alone fix
// the first places.
template <typename Key>
void ExchangeSort(std::vector<Tally>* tallies, Key key, size_t passes = SIZE_MAX) {
  std::vector<Tally>& t = *tallies;
  for (size_t i = 0; i + 1 < t.size() && i < passes; ++i) {
    for (size_t j = i + 1; j < t.size(); ++j) {
      if (key(t[i]) < key(t[j])) std::swap(t[i], t[j]);
    }
  }
}

// Finds the tally of a key or appends a new one: records stand in the order
// of first appearance.
inline Tally& TallyOf(std::vector<Tally>* tallies, std::map<std::string, size_t>* where, const std::string& key) {
  auto found = where->find(key);
  if (found != where->end()) return (*tallies)[found->second];
  (*where)[key] = tallies->size();
  tallies->push_back({key});
  return tallies->back();
}

struct Board {
  std::string transferLog;
  bool hasCallerLog = false;  // ACTIVITY.LOG is there
  std::string callerLog;
};

struct TransferFields {
  char kind = 0;
  std::string fileName;
  std::string userName;
};

// False for a line of 30 characters or fewer.
inline bool TransferFieldsOf(const std::string& line, TransferFields* fields) {
  if (line.size() <= 30) return false;
  std::string upper = Upper(line);
  fields->kind = upper[12];
  fields->fileName = Columns(upper, 17, 12);
  fields->userName = Columns(upper, 30, 25);
  return true;
}

struct CallerCounts {
  int64_t calls = 0;
  int64_t newUsers = 0;
  std::string stamp;
};

inline CallerCounts ScanCalls(const Board& board, std::vector<Tally>* table) {
  CallerCounts counts;
  if (!board.hasCallerLog) return counts;
  bool first = true;
  auto withoutTrailingBlanks = [](std::string name) {
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
  };
  for (const std::string& line : TextLines(board.callerLog)) {
    std::string upper = Upper(line);
    // The caller's name: column 20 on, cut to 25, trailing blanks aside.
    std::string name = withoutTrailingBlanks(Columns(upper, 20, 25));
    if (line.size() >= 20 && name != "SYSOP") ++counts.calls;
    if (line.size() >= 18 && line[17] == '*') ++counts.newUsers;
    if (first) counts.stamp = Columns(upper, 3, 11);
    first = false;
    for (Tally& entry : *table) {
      if (line.size() >= 20 && name == withoutTrailingBlanks(entry.key)) ++entry.calls;
    }
  }
  return counts;
}

inline std::string Crlf(const std::string& line) { return line.substr(0, kLineMax) + "\r\n"; }

inline std::string TopTen(const Board& board, std::vector<Tally> users, bool uploadMode, int64_t totalDownloads,
                          int64_t totalUploads) {
  auto key = [uploadMode](const Tally& t) { return uploadMode ? t.uploads : t.downloads; };
  auto other = [uploadMode](const Tally& t) { return uploadMode ? t.downloads : t.uploads; };
  ExchangeSort(&users, key);
  std::vector<Tally> table;
  for (const Tally& t : users) {
    if (table.size() < 10 && key(t) > 0) table.push_back(t);
  }
  std::string report = Crlf(uploadMode ? "TOP 10 UPLOADERS" : "TOP 10 DOWNLOADERS");
  if (table.empty()) return report + Crlf(uploadMode ? "No uploads in logfile !" : "No downloads in logfile !");
  CallerCounts counts = ScanCalls(board, &table);
  report += Crlf(std::string(29, ' ') + (uploadMode ? "       Uploads         Dnloads         Calls"
                                                    : "       Dnloads         Uploads         Calls"));
  report += Crlf("");
  for (size_t i = 0; i < table.size(); ++i) {
    const Tally& t = table[i];
    report += Crlf(Left("[" + std::to_string(i + 1) + "]", 4) + "  " + Left(t.key, 25, '.') + "   " +
                   Right(Number(key(t)), 8) + "        " + Right(Number(other(t)), 8) + "      " +
                   Right(t.calls == 0 ? "n/a" : Number(t.calls), 8));
  }
  if (board.hasCallerLog && counts.calls > 0) {
    const std::string& s = counts.stamp;
    report += Crlf("");
    report += Crlf("System activity from file \"ACTIVITY.LOG\", created " + Columns(s, 5, 2) + "/" +
                   Columns(s, 3, 2) + "/" + Columns(s, 1, 2) + " at " + Columns(s, 8, 2) + ":" +
                   Columns(s, 10, 2) + ".");
    report += Crlf("");
    report += Crlf(Left("Total downloads : " + Right(Number(totalDownloads), 6), 52) + "Total calls : " +
                   Right(Number(counts.calls), 6));
    report += Crlf(Left("Total uploads   : " + Right(Number(totalUploads), 6), 52) + "New users   : " +
                   Right(Number(counts.newUsers), 6));
    report += Crlf("");
  }
  return report;
}

inline std::string TopFiles(std::vector<Tally> files) {
  int64_t total = 0;
  for (const Tally& f : files) total += f.downloads;
  ExchangeSort(&files, [](const Tally& t) { return t.downloads; });
  std::string report;
  if (!files.empty()) {
    report += Crlf("TOP 15 DOWNLOAD FILES") + Crlf("");
    for (size_t i = 0; i < files.size() && i < 15; ++i) {
      report += Crlf(Left("[" + std::to_string(i + 1) + "]", 4) + "    " + Left(files[i].key, 20, '.') +
                     Right(Number(files[i].downloads), 8));
    }
  }
  report += Crlf("");
  report += Crlf(Number(total) + " download sessions on " + Number(static_cast<int64_t>(files.size())) +
                 " different files.");
  return report;
}

// The reports of a run in a directory with FILES.LOG (and ACTIVITY.LOG when
// the board has one) and no arguments: the three, and no callers' report.
inline ReportSet Analyse(const Board& board) {
  std::vector<Tally> users, files;
  std::map<std::string, size_t> userAt, fileAt;
  int64_t downloads = 0, uploads = 0;
  for (const std::string& line : TextLines(board.transferLog)) {
    TransferFields f;
    if (!TransferFieldsOf(line, &f) || f.userName == "SYSOP") continue;
    Tally& user = TallyOf(&users, &userAt, f.userName);
    if (f.kind == 'D') {
      ++user.downloads;
      ++downloads;
      ++TallyOf(&files, &fileAt, f.fileName).downloads;
    }
    if (f.kind == 'U') {
      ++user.uploads;
      ++uploads;
    }
  }
  return {TopTen(board, users, true, downloads, uploads), TopTen(board, users, false, downloads, uploads),
          TopFiles(files)};
}

}  // namespace reference_model

#endif  // KW_TESTS_SUPPORT_REFERENCE_MODEL_H_
