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
#include "common/text_file.h"

static_assert(TextReader::kViewPaddingAfter >= 32, "a caller's name is taken 32 bytes at a time");

namespace {

constexpr int kNameColumn = 20;
constexpr int kNewUserColumn = 18;
constexpr int kStampColumn = 3;
constexpr int kStampLength = 11;
constexpr std::string_view kSysop = "SYSOP";

// The word of a name's first eight characters, zeros behind a shorter one;
// eight bytes may be read from chars whatever the length.
uint64_t HeadWord(const char* chars, size_t length) {
  uint64_t word;
  std::memcpy(&word, chars, sizeof word);
  if (length >= 8) return word;
  uint64_t mask = (uint64_t{1} << (8 * length)) - 1;
  return std::endian::native == std::endian::little ? word & mask : word & ~(~uint64_t{0} >> (8 * length));
}

// The line is the reader's, which may be read well past its end; what
// stands beyond the name's columns is masked out of its length. A name that
// ends before column 36, as most do, needs only the first sixteen.
inline bool TakeName(std::string_view line, CallerName* name) {
  if (line.size() < static_cast<size_t>(kNameColumn)) return false;
  const char* from = line.data() + kNameColumn - 1;
  size_t available = std::min<size_t>(line.size() - (kNameColumn - 1), kUserNameMax);
#if KW_VECTOR_SSE2
  const __m128i blank = _mm_set1_epi8(' ');
  __m128i low = UpperCase16At(from);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(name->chars), low);
  uint32_t blanks = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(low, blank)));
  if (available > 16) {
    __m128i high = UpperCase16At(from + 16);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(name->chars + 16), high);
    blanks |= static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(high, blank))) << 16;
  }
  uint32_t others = ~blanks & ((uint32_t{1} << available) - 1);
  name->length = others == 0 ? 0 : 32 - static_cast<size_t>(std::countl_zero(others));
#else
  UpperCaseBytes(from, available, name->chars);
  name->length = WithoutTrailingBlanks(std::string_view(name->chars, available)).size();
#endif
  return true;
}

// The listed names, their trailing blanks aside, found by a hash of their
// length and first eight characters: a line's name is compared with at
// most the one name that hashes as it does (two listed users may share a
// name once their blanks are aside, so a name holds each one's count). Only
// a line whose name begins with a first character of a listed name needs
// its name taken at all.
class ListedCalls {
 public:
  ListedCalls(const std::vector<ShortString<kUserNameMax>>& users, std::vector<int32_t>* calls) {
    calls->assign(users.size(), 0);
    slots_.fill(kFree);
    for (size_t i = 0; i < users.size(); ++i) {
      std::string_view name = WithoutTrailingBlanks(users[i].view());
      size_t at = Find(name.data(), name.size());
      if (slots_[at] == kFree) {
        slots_[at] = static_cast<int16_t>(names_.size());
        names_.emplace_back();
        std::memcpy(names_.back().chars, name.data(), name.size());
        names_.back().length = name.size();
        firsts_[FirstOf(name)] = true;
      }
      names_[static_cast<size_t>(slots_[at])].calls.push_back(&(*calls)[i]);
    }
  }

  // Whether a line whose name begins with the character (upper-cased, a
  // blank for a line without a name's characters) may count for any.
  bool Begins(unsigned char first) const { return firsts_[first]; }

  void Count(const CallerName& name) {
    int16_t listed = slots_[Find(name.chars, name.length)];
    if (listed == kFree) return;
    for (int32_t* calls : names_[static_cast<size_t>(listed)].calls) CountOne(calls);
  }

 private:
  static constexpr int16_t kFree = -1;
  static constexpr size_t kSlots = 64;  // at least twice the twenty names of two lists
  struct Name {
    char chars[kUserNameMax + 7] = {};  // room for a word's read
    size_t length = 0;
    std::vector<int32_t*> calls;
  };

  static unsigned char FirstOf(std::string_view name) {
    return name.empty() ? ' ' : static_cast<unsigned char>(name[0]);
  }

  // The slot of the name, or the free slot where it would go.
  size_t Find(const char* chars, size_t length) const {
    uint64_t hash = (HeadWord(chars, length) ^ length) * 0x9E3779B97F4A7C15ull;
    for (size_t at = hash >> 58;; at = (at + 1) % kSlots) {
      if (slots_[at] == kFree) return at;
      const Name& name = names_[static_cast<size_t>(slots_[at])];
      if (name.length == length && SameNameBytes(name.chars, chars, length)) return at;
    }
  }

  std::vector<Name> names_;
  std::array<int16_t, kSlots> slots_;
  std::array<bool, 256> firsts_ = {};
};

// "SYSOP" in any letter case as the low five bytes of a word, its letters
// made lower case with the 0x20 bit, which only they share with their
// other case among all bytes.
constexpr uint64_t kSysopLowerWord =
    's' | uint64_t{'y'} << 8 | uint64_t{'s'} << 16 | uint64_t{'o'} << 24 | uint64_t{'p'} << 32;

// Whether the line's name may be the sysop's: columns 20-24 are SYSOP in
// any letter case. The line may be read eight bytes from column 20.
bool MayBeTheSysops(std::string_view line) {
  if constexpr (std::endian::native == std::endian::little) {
    uint64_t word;
    std::memcpy(&word, line.data() + kNameColumn - 1, sizeof word);
    return ((word | 0x2020202020ull) & 0xFFFFFFFFFFull) == kSysopLowerWord;
  } else {
    char upper[5];
    std::string_view head = Columns(line, kNameColumn, 5);
    UpperCaseBytes(head.data(), head.size(), upper);
    return std::string_view(upper, head.size()) == kSysop;
  }
}

}  // namespace

bool TakeCallerName(std::string_view line, CallerName* name) { return TakeName(line, name); }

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
// The calls of one reading: a line's name is taken only when it may be the
// sysop's, may count for a listed user, or the run leaves users out.
class LineCounts {
 public:
  LineCounts(ListedCalls* listed, const LogReading& reading, EveryCaller* everyCaller, AnalysisRecord* state)
      : listed_(listed),
        excluded_(reading.excluded),
        everyCaller_(everyCaller),
        takeEveryName_(!reading.excluded.empty() || everyCaller != nullptr),
        state_(state) {}

  void Count(std::string_view line) {
    if (ColumnChar(line, kNewUserColumn) == '*') CountOne(&state_->newUsers);
    if (firstLine_) {
      std::string_view stamp = Columns(line, kStampColumn, kStampLength);
      char upper[kStampLength];
      UpperCaseBytes(stamp.data(), stamp.size(), upper);
      state_->firstCallStamp = ShortString<11>::Cut(std::string_view(upper, stamp.size()));
      firstLine_ = false;
    }
    if (line.size() < static_cast<size_t>(kNameColumn)) return;  // no call, and nobody's
    bool listed = listed_->Begins(static_cast<unsigned char>(UpperCaseByte(line[kNameColumn - 1])));
    if (!listed && !takeEveryName_ && !MayBeTheSysops(line)) {
      CountOne(&state_->calls);
      return;
    }
    CallerName name;
    IgnoreResult(TakeName(line, &name));  // the line is long enough
    if (name.view() != kSysop && !excluded_.Holds(name.view())) {
      CountOne(&state_->calls);
      if (everyCaller_ != nullptr) everyCaller_->Count(name.view());
    }
    if (listed) listed_->Count(name);
  }

 private:
  ListedCalls* listed_;
  const ExcludedUsers& excluded_;
  EveryCaller* everyCaller_;
  bool takeEveryName_;
  AnalysisRecord* state_;
  bool firstLine_ = true;
};

// With options, lines outside the period are none of the log's, and a user
// left out makes no call, as the sysop makes none.
void CallerLogReading::Read(AnalysisRecord* state) {
  state->calls = 0;
  state->newUsers = 0;
  ListedCalls listed(users_, &calls_);
  LogReading plain;
  LogReading& reading = reading_ != nullptr ? *reading_ : plain;
  LogLineDecoder decoder(reading.charset);
  bool asTheBoardWritesThem = reading.charset == LogCharset::kCp865 && !reading.period.given();
  if (everyCaller_) everyCaller_.emplace();  // counted afresh, as the reading is
  LineCounts counts(&listed, reading, everyCaller_ ? &*everyCaller_ : nullptr, state);
  TextReader log;
  if (log.Open(logName_.view(), DosFile::Links::kOwnersOnly)) {
    decoder.SetUp(&log);
    // A failed read ends the scan quietly.
    if (asTheBoardWritesThem) {
      IgnoreResult(log.ForEachLine([&](std::string_view line) {
        counts.Count(line);
        return true;
      }));
    } else {
      IgnoreResult(log.ForEachLine([&](std::string_view read) {
        std::string_view line = decoder.Decode(read);
        if (reading.HoldsCallerLine(line)) counts.Count(line);
        return true;
      }));
    }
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
