// Reading the caller log for the top-ten reports. One reading serves both
// reports: the upload report's scan also counts the calls of the users the
// download report will list, and the download report takes its counts from
// what that scan kept. The log can be as long as the transfer log, so a line
// costs little: it is looked at where it lies in the reader's buffer, only
// the names that begin with the line's first name character are looked at,
// each is first compared with the line's first eight name characters as one
// word, and only the columns that are compared are upper-cased, the rest of
// the name only when a longer name begins like the line.
#include "analyser/caller_log.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "analyser/driver.h"
#include "analyser/name_bytes.h"
#include "analyser/support_routines.h"
#include "analyser/upper_case_sse2.h"
#include "platform/phase_status.h"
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
  EntryName(const ShortString<kUserNameMax>& name, int32_t* counted)
      : length(static_cast<size_t>(name.length())), calls(counted) {
    std::memcpy(chars, name.data(), length);
    char ones[8] = {};
    std::memset(ones, 0xFF, std::min<size_t>(length, 8));
    head = Word(chars);
    mask = Word(ones);
  }

  // The first eight of the upper-cased characters from column 20 (as one
  // word) match the name's, and the line is long enough for the whole name
  // (available characters stand in it from column 20).
  bool BeginsLike(uint64_t upperHead, size_t available) const {
    return length <= available && (upperHead & mask) == head;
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

// A name counts every line whose name begins with it, so BOB also counts
// BOBBY's calls. The names are grouped by their first character, so that a
// line is compared only with the names that begin as its own does: of the
// twenty, mostly one or none.
class EntryCalls {
 public:
  explicit EntryCalls(CallerLogCounts* counts) {
    counts->calls.assign(counts->names.size(), 0);
    for (size_t i = 0; i < counts->names.size(); ++i) {
      EntryName name(counts->names[i], &counts->calls[i]);
      (name.length == 0 ? everyLine_ : names_).push_back(name);
    }
    std::stable_sort(names_.begin(), names_.end(), [](const EntryName& a, const EntryName& b) {
      return static_cast<unsigned char>(a.chars[0]) < static_cast<unsigned char>(b.chars[0]);
    });
    for (size_t i = names_.size(); i-- > 0;) firstOf_[static_cast<unsigned char>(names_[i].chars[0])] = i;
    for (size_t i = 0; i < names_.size(); ++i) {
      longest_[static_cast<unsigned char>(names_[i].chars[0])] =
          std::max(longest_[static_cast<unsigned char>(names_[i].chars[0])], names_[i].length);
    }
  }

  void Count(std::string_view line) {
    for (const EntryName& name : everyLine_) CountOne(name.calls);  // an empty name begins every line
    if (line.size() < kNameColumn) return;
    unsigned char first = static_cast<unsigned char>(UpperCaseByte(line[kNameColumn - 1]));
    size_t at = firstOf_[first];
    if (at == kNone) return;
    std::string_view raw = Columns(line, kNameColumn, static_cast<int>(longest_[first]));
#if KW_VECTOR_SSE2
    // The line is the reader's, which may be read well past its end; what
    // stands beyond it is never compared, the names being no longer than
    // what the line holds.
    __m128i upperHead = UpperCase16At(raw.data());
    uint64_t headWord = static_cast<uint64_t>(_mm_cvtsi128_si64(upperHead));
#else
    char upper[kUserNameMax + 8] = {};
    size_t head = std::min<size_t>(raw.size(), 8);
    UpperCaseBytes(raw.data(), head, upper);
    uint64_t headWord = Word(upper);
#endif
    bool restUpperCased = false;
    for (; at < names_.size() && static_cast<unsigned char>(names_[at].chars[0]) == first; ++at) {
      const EntryName& name = names_[at];
      if (!name.BeginsLike(headWord, raw.size())) continue;
      if (!restUpperCased) {
#if KW_VECTOR_SSE2
        _mm_storeu_si128(reinterpret_cast<__m128i*>(upper_), upperHead);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(upper_ + 16), UpperCase16At(raw.data() + 16));
#else
        UpperCaseBytes(raw.data() + head, raw.size() - head, upper + head);
        std::memcpy(upper_, upper, sizeof upper);
#endif
        restUpperCased = true;
      }
      if (name.RestMatches(upper_)) CountOne(name.calls);
    }
  }

 private:
  static constexpr size_t kNone = SIZE_MAX;

  std::vector<EntryName> names_;  // by their first character
  std::vector<EntryName> everyLine_;
  char upper_[kUserNameMax + 8] = {};  // the line's name columns, upper-cased, when a name begins like them
  std::array<size_t, 256> firstOf_ = MakeNone();  // the first name of each first character
  std::array<size_t, 256> longest_ = {};          // the longest name of each first character

  static std::array<size_t, 256> MakeNone() {
    std::array<size_t, 256> none;
    none.fill(kNone);
    return none;
  }
};

bool Counted(const CallerLogCounts& counts, const ShortString<kUserNameMax>& name) {
  return std::find(counts.names.begin(), counts.names.end(), name) != counts.names.end();
}

// The names a scan counts: the table's, and those asked for beforehand.
void ChooseNames(int16_t count, const TopTenTable& table, CallerLogCounts* counts) {
  counts->names.clear();
  for (int i = 1; i <= count; ++i) counts->names.push_back(table.Entry(i).userName);
  for (const ShortString<kUserNameMax>& name : counts->alsoCount) {
    if (!Counted(*counts, name)) counts->names.push_back(name);
  }
  counts->alsoCount.clear();
}

// The whole log, once: calls, new users, the first stamp and each name's calls.
void CountCalls(CallerLogCounts* counts) {
  AnalysisState.calls = 0;
  AnalysisState.newUsers = 0;
  PhaseStatus status;
  bool firstLine = true;
  EntryCalls entryCalls(counts);
  TextReader log;
  status.Check(log.Open(AnalysisState.callerLogName.view(), DosFile::Links::kOwnersOnly));

  if (status.ok()) {
    IgnoreResult(log.ForEachLine([&](std::string_view line) {  // a failed read ends the scan quietly
      if (IsCall(line)) CountOne(&AnalysisState.calls);
      if (ColumnChar(line, kNewUserColumn) == '*') CountOne(&AnalysisState.newUsers);
      if (firstLine) {
        std::string_view stamp = Columns(line, kStampColumn, kStampLength);
        char upper[kStampLength];
        UpperCaseBytes(stamp.data(), stamp.size(), upper);
        AnalysisState.firstCallStamp = ShortString<11>::Cut(std::string_view(upper, stamp.size()));
        firstLine = false;
      }
      entryCalls.Count(line);
      return true;
    }));
  }
  IgnoreResult(log.Close());  // a failed close changes nothing the scan counted
  counts->taken = true;
}

}  // namespace

void CountCallsAlsoOf(const std::vector<ShortString<kUserNameMax>>& names) {
  AnalysisState.callerLog.alsoCount = names;
}

void ScanCallerLog(int16_t count, TopTenTable& table) {
  if (AnalysisState.callerLogName.empty()) return;
  CallerLogCounts& counts = AnalysisState.callerLog;
  bool known = counts.taken;
  for (int i = 1; i <= count && known; ++i) known = Counted(counts, table.Entry(i).userName);
  if (!known) {
    ChooseNames(count, table, &counts);
    CountCalls(&counts);
  }
  for (int i = 1; i <= count; ++i) {
    UserTally& entry = table.Entry(i);
    size_t at = static_cast<size_t>(std::find(counts.names.begin(), counts.names.end(), entry.userName) -
                                    counts.names.begin());
    entry.calls = AddCounts(entry.calls, counts.calls[at]);
  }
}
