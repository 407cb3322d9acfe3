// Reading the caller log for the top-ten reports. The log is read twice per
// run and can be as long as the transfer log, so a line costs little: it is
// looked at where it lies in the reader's buffer, each entry's name is first
// compared with the line's first eight name characters as one word, and
// only the columns that are compared are upper-cased, the rest of the name
// only when a longer name begins like the line.
#include "analyser/caller_log.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "analyser/analysis_state.h"
#include "analyser/line_columns.h"
#include "analyser/log_copy.h"
#include "analyser/name_bytes.h"
#include "analyser/upper_case.h"
#include "platform/text_file.h"

namespace {

constexpr int kShortestCall = 20;
constexpr int kNameColumn = 20;
constexpr int kNewUserColumn = 18;
constexpr int kStampColumn = 3;
constexpr int kStampLength = 11;

// The sysop test looks at the line as read, so only this letter case is the sysop.
bool IsCall(std::string_view line) {
  return Columns(line, kNameColumn, 5) != "SYSOP" && line.size() >= kShortestCall;
}

uint64_t Word(const char* bytes) {
  uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// An entry's name, with its first eight characters (zeros behind a shorter
// name) as one word and the mask of the characters it has there.
struct EntryName {
  explicit EntryName(UserTally& entry) : length(static_cast<size_t>(entry.userName.length())), calls(&entry.calls) {
    std::memcpy(chars, entry.userName.data(), length);
    char ones[8] = {};
    std::memset(ones, 0xFF, std::min<size_t>(length, 8));
    head = Word(chars);
    mask = Word(ones);
  }

  // The first eight of the upper-cased characters from column 20 match the
  // name's (of which available stand in the line), and the line is long
  // enough for the whole name.
  bool BeginsLike(const char* upper, size_t available) const {
    return length <= available && (Word(upper) & mask) == head;
  }
  bool RestMatches(const char* upper) const {
    return length <= 8 || SameNameBytes(upper + 8, chars + 8, length - 8);
  }

  char chars[kUserNameMax + 8] = {};
  size_t length;
  int32_t* calls;
  uint64_t head;
  uint64_t mask;
};

// An entry counts every line whose name begins with the entry's name, so BOB
// also counts BOBBY's calls.
class EntryCalls {
 public:
  EntryCalls(int16_t count, TopTenTable& table) {
    for (int i = 1; i <= count; ++i) {
      names_.emplace_back(table.Entry(i));
      longest_ = std::max(longest_, names_.back().length);
    }
  }

  void Count(std::string_view line) {
    std::string_view raw = Columns(line, kNameColumn, static_cast<int>(longest_));
    char upper[kUserNameMax + 8] = {};
    size_t first = std::min<size_t>(raw.size(), 8);
    UpperCaseBytes(raw.data(), first, upper);
    bool restUpperCased = false;
    for (const EntryName& name : names_) {
      if (!name.BeginsLike(upper, raw.size())) continue;
      if (!restUpperCased) {
        UpperCaseBytes(raw.data() + first, raw.size() - first, upper + first);
        restUpperCased = true;
      }
      if (name.RestMatches(upper)) CountOne(name.calls);
    }
  }

 private:
  std::vector<EntryName> names_;
  size_t longest_ = 0;
};

}  // namespace

void ScanCallerLog(int16_t count, TopTenTable& table) {
  if (AnalysisState.callerLogName.empty()) return;
  AnalysisState.calls = 0;
  AnalysisState.newUsers = 0;
  bool ok = true;
  bool firstLine = true;
  EntryCalls entryCalls(count, table);
  TextReader log;
  if (!OpenLog(&log, AnalysisState.callerLogName)) ok = false;

  std::string_view line;
  while (!log.AtEnd() && ok) {
    if (!log.ReadLineView(&line)) {
      ok = false;
      continue;
    }
    if (IsCall(line)) CountOne(&AnalysisState.calls);
    if (ColumnChar(line, kNewUserColumn) == '*') CountOne(&AnalysisState.newUsers);
    if (firstLine) {
      std::string_view stamp = Columns(line, kStampColumn, kStampLength);
      char upper[kStampLength];
      UpperCaseBytes(stamp.data(), stamp.size(), upper);
      AnalysisState.firstCallStamp = std::string_view(upper, stamp.size());
      firstLine = false;
    }
    entryCalls.Count(line);
  }
  log.Close();  // a failed close changes nothing the scan counted
}
