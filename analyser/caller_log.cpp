// Reading the caller log for the top-ten reports. The log is read twice per
// run and can be as long as the transfer log, so a line costs little: only
// the columns that are compared are upper-cased, and each entry's name is
// first compared by its first eight characters as one word.
#include "analyser/caller_log.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "analyser/analysis_state.h"
#include "analyser/log_copy.h"
#include "analyser/upper_case.h"
#include "platform/text_file.h"

namespace {

constexpr int kShortestCall = 20;
constexpr int kNameColumn = 20;
constexpr int kNewUserColumn = 18;
constexpr int kStampColumn = 3;
constexpr int kStampLength = 11;

// The sysop test looks at the line as read, so only this letter case is the sysop.
bool IsCall(const ShortString<255>& line) {
  return line.Sub(kNameColumn, 5) != "SYSOP" && line.length() >= kShortestCall;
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

  // The upper-cased text from column 20 begins with the name. upper holds
  // available characters of the line, then zeros up to the longest name.
  bool Begins(const char* upper, size_t available) const {
    return length <= available && (Word(upper) & mask) == head &&
           (length <= 8 || std::memcmp(upper + 8, chars + 8, length - 8) == 0);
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

  void Count(const ShortString<255>& line) {
    std::string_view raw = line.Sub(kNameColumn, static_cast<int>(longest_));
    char upper[kUserNameMax + 8] = {};
    UpperCaseBytes(raw.data(), raw.size(), upper);
    for (const EntryName& name : names_) {
      if (name.Begins(upper, raw.size())) CountOne(name.calls);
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

  ShortString<255> line;
  while (!log.AtEnd() && ok) {
    if (!log.ReadLine(&line)) {
      ok = false;
      continue;
    }
    if (IsCall(line)) CountOne(&AnalysisState.calls);
    if (line.At(kNewUserColumn) == '*') CountOne(&AnalysisState.newUsers);
    if (firstLine) {
      std::string_view stamp = line.Sub(kStampColumn, kStampLength);
      char upper[kStampLength];
      UpperCaseBytes(stamp.data(), stamp.size(), upper);
      AnalysisState.firstCallStamp = std::string_view(upper, stamp.size());
      firstLine = false;
    }
    entryCalls.Count(line);
  }
  log.Close();  // a failed close changes nothing the scan counted
}
