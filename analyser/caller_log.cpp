// Reading the caller log for the top-ten reports. The log can be as long as
// the transfer log, so a line costs little: it is looked at where it lies in
// the reader's buffer, its name is upper-cased and measured in two SSE2
// registers, and it is compared only with the listed names that begin as it
// does: of the twenty, mostly one or none.
#include "analyser/caller_log.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "analyser/name_bytes.h"
#include "analyser/support_routines.h"
#include "analyser/upper_case_sse2.h"
#include "platform/text_file.h"

static_assert(TextReader::kViewPaddingAfter >= 32, "a caller's name is taken 32 bytes at a time");

namespace {

constexpr int kNameColumn = 20;
constexpr int kNewUserColumn = 18;
constexpr int kStampColumn = 3;
constexpr int kStampLength = 11;
constexpr std::string_view kSysop = "SYSOP";

// A listed user's name as the lines' names are compared with it.
struct ListedName {
  char chars[kUserNameMax] = {};
  size_t length = 0;
  int32_t* calls = nullptr;
};

// The listed names grouped by their first character, so that a line is
// compared only with the names that begin as its own does; a name of blanks
// alone counts the lines whose name is blank.
class ListedCalls {
 public:
  ListedCalls(const std::vector<ShortString<kUserNameMax>>& users, std::vector<int32_t>* calls) {
    calls->assign(users.size(), 0);
    for (size_t i = 0; i < users.size(); ++i) {
      std::string_view name = WithoutTrailingBlanks(users[i].view());
      ListedName listed;
      std::memcpy(listed.chars, name.data(), name.size());
      listed.length = name.size();
      listed.calls = &(*calls)[i];
      (listed.length == 0 ? blank_ : names_).push_back(listed);
    }
    std::stable_sort(names_.begin(), names_.end(),
                     [](const ListedName& a, const ListedName& b) { return First(a) < First(b); });
    firstOf_.fill(kNone);
    for (size_t i = names_.size(); i-- > 0;) firstOf_[First(names_[i])] = i;
  }

  void Count(const CallerName& name) {
    if (name.length == 0) {
      for (const ListedName& listed : blank_) CountOne(listed.calls);
      return;
    }
    unsigned char first = static_cast<unsigned char>(name.chars[0]);
    for (size_t at = firstOf_[first]; at < names_.size() && First(names_[at]) == first; ++at) {
      const ListedName& listed = names_[at];
      if (listed.length == name.length && SameNameBytes(listed.chars, name.chars, name.length)) {
        CountOne(listed.calls);
      }
    }
  }

 private:
  static constexpr size_t kNone = SIZE_MAX;
  static unsigned char First(const ListedName& name) { return static_cast<unsigned char>(name.chars[0]); }

  std::vector<ListedName> names_;  // by their first character
  std::vector<ListedName> blank_;
  std::array<size_t, 256> firstOf_;  // the first name of each first character
};

}  // namespace

bool TakeCallerName(std::string_view line, CallerName* name) {
  if (line.size() < static_cast<size_t>(kNameColumn)) return false;
  const char* from = line.data() + kNameColumn - 1;
  size_t available = std::min<size_t>(line.size() - (kNameColumn - 1), kUserNameMax);
#if KW_VECTOR_SSE2
  // The line is the reader's, which may be read well past its end; what
  // stands beyond the name's columns is masked out of its length.
  __m128i low = UpperCase16At(from);
  __m128i high = UpperCase16At(from + 16);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(name->chars), low);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(name->chars + 16), high);
  const __m128i blank = _mm_set1_epi8(' ');
  uint32_t blanks = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(low, blank))) |
                    static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(high, blank))) << 16;
  uint32_t others = ~blanks & ((uint32_t{1} << available) - 1);
  name->length = others == 0 ? 0 : 32 - static_cast<size_t>(std::countl_zero(others));
#else
  UpperCaseBytes(from, available, name->chars);
  name->length = WithoutTrailingBlanks(std::string_view(name->chars, available)).size();
#endif
  return true;
}

bool CallerLogReading::CallsOf(const ShortString<kUserNameMax>& user, int32_t* calls) const {
  auto at = std::find(users_.begin(), users_.end(), user);
  if (!taken_ || at == users_.end()) return false;
  *calls = calls_[static_cast<size_t>(at - users_.begin())];
  return true;
}

void CallerLogReading::AddUser(const ShortString<kUserNameMax>& user) {
  if (std::find(users_.begin(), users_.end(), user) == users_.end()) users_.push_back(user);
  taken_ = false;
}

// The whole log, once: calls, new users, the first stamp and each user's calls.
void CallerLogReading::Read(AnalysisRecord* state) {
  state->calls = 0;
  state->newUsers = 0;
  bool firstLine = true;
  ListedCalls listed(users_, &calls_);
  TextReader log;
  if (log.Open(logName_.view(), DosFile::Links::kOwnersOnly)) {
    IgnoreResult(log.ForEachLine([&](std::string_view line) {  // a failed read ends the scan quietly
      CallerName name;
      bool named = TakeCallerName(line, &name);
      if (named && name.view() != kSysop) CountOne(&state->calls);
      if (ColumnChar(line, kNewUserColumn) == '*') CountOne(&state->newUsers);
      if (firstLine) {
        std::string_view stamp = Columns(line, kStampColumn, kStampLength);
        char upper[kStampLength];
        UpperCaseBytes(stamp.data(), stamp.size(), upper);
        state->firstCallStamp = ShortString<11>::Cut(std::string_view(upper, stamp.size()));
        firstLine = false;
      }
      if (named) listed.Count(name);
      return true;
    }));
  }
  IgnoreResult(log.Close());  // a failed close changes nothing the scan counted
  taken_ = true;
}

void ScanCallerLog(int16_t count, TopTenTable& table, CallerLogReading* reading, AnalysisRecord* state) {
  if (reading->logName().empty()) return;
  int32_t calls = 0;
  bool known = reading->taken();
  for (int i = 1; i <= count && known; ++i) known = reading->CallsOf(table.Entry(i).userName, &calls);
  if (!known) {
    for (int i = 1; i <= count; ++i) reading->AddUser(table.Entry(i).userName);
    reading->Read(state);
  }
  for (int i = 1; i <= count; ++i) {
    UserTally& entry = table.Entry(i);
    if (reading->CallsOf(entry.userName, &calls)) entry.calls = AddCounts(entry.calls, calls);
  }
}
