// Reading the caller log for the top-ten reports. The log can be as long as
// the transfer log, so a line costs little: it is looked at where it lies in
// the reader's buffer, its name is upper-cased and measured in two SSE2
// registers, and it is looked up among the listed names in one slot
// (caller_names.h).
#include "analyser/caller_log.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "analyser/caller_names.h"
#include "analyser/support_routines.h"
#include "common/text_file.h"

static_assert(TextReader::kViewPaddingAfter >= 32, "a caller's name is taken 32 bytes at a time");

namespace {

constexpr int kNewUserColumn = 18;
constexpr int kStampColumn = 3;
constexpr int kStampLength = 11;

// The listed users' names as the caller log's names are compared with them.
std::vector<std::string_view> NamesOf(const std::vector<ShortString<kUserNameMax>>& users) {
  std::vector<std::string_view> names;
  for (const ShortString<kUserNameMax>& user : users) names.push_back(WithoutTrailingBlanks(user.view()));
  return names;
}

// The calls of one reading. The calls and the new users are counted in
// registers and put into the record at the end, stopping at 2^31 - 1 as
// counting each into it would. A run that leaves users out or counts every
// caller looks the name up in those; one without (kPlain) only tells the
// sysop's lines from the others and counts the listed users' calls, so a
// line costs no branch on what it holds.
class LineCounts {
 public:
  LineCounts(ListedNames* listed, const LogReading& reading, EveryCaller* everyCaller, AnalysisRecord* state)
      : listed_(listed), excluded_(reading.excluded), everyCaller_(everyCaller), state_(state) {}

  // Whether the run asks nothing of a line but the board's own rules.
  bool Plain() const { return excluded_.empty() && everyCaller_ == nullptr; }

  template <bool kPlain, typename Path = Sse2Lanes>
  void Count(std::string_view line) {
    newUsers_ += ColumnChar(line, kNewUserColumn) == '*';
    if (firstLine_) TakeStamp(line);
    CallerName name;
    if (!TakeCallerName(Path{}, line, &name)) return;  // no call, and nobody's
    bool sysop = IsSysopName(name);
    if (kPlain) {
      calls_ += !sysop;
    } else if (!sysop && !excluded_.Holds(name.view())) {
      ++calls_;
      if (everyCaller_ != nullptr) everyCaller_->Count(name);
    }
    listed_->Count(name);
  }

  void Finish() const {
    state_->calls = AddCounts(state_->calls, static_cast<int32_t>(std::min<int64_t>(calls_, kCountMax)));
    state_->newUsers = AddCounts(state_->newUsers, static_cast<int32_t>(std::min<int64_t>(newUsers_, kCountMax)));
  }

 private:
  void TakeStamp(std::string_view line) {
    std::string_view stamp = Columns(line, kStampColumn, kStampLength);
    char upper[kStampLength];
    UpperCaseBytes(stamp.data(), stamp.size(), upper);
    state_->firstCallStamp = ShortString<11>::Cut(std::string_view(upper, stamp.size()));
    firstLine_ = false;
  }

  ListedNames* listed_;
  const ExcludedUsers& excluded_;
  EveryCaller* everyCaller_;
  AnalysisRecord* state_;
  int64_t calls_ = 0;
  int64_t newUsers_ = 0;
  bool firstLine_ = true;
};

// The lines of a run without options, on a vector path.
template <typename Path>
bool CountPlainLines(TextReader* log, LineCounts* counts) {
  return log->ForEachLine<Path>([&](std::string_view line) {
    counts->Count<true, Path>(line);
    return true;
  });
}

// The lines of a run with options: decoded, in the period or not, and
// looked up in the users left out and every caller.
template <typename Path>
bool CountOptionLines(TextReader* log, LogLineDecoder* decoder, LogReading* reading, LineCounts* counts) {
  return log->ForEachLine<Path>([&](std::string_view read) {
    std::string_view line = decoder->Decode(read);
    if (reading->HoldsCallerLine(line)) counts->Count<false, Path>(line);
    return true;
  });
}

#if KW_VECTOR_AVX2
KW_AVX2_LOOP bool CountPlainLinesAvx2(TextReader* log, LineCounts* counts) {
  return CountPlainLines<Avx2Lanes>(log, counts);
}
KW_AVX2_LOOP bool CountOptionLinesAvx2(TextReader* log, LogLineDecoder* decoder, LogReading* reading,
                                       LineCounts* counts) {
  return CountOptionLines<Avx2Lanes>(log, decoder, reading, counts);
}
#endif

// The reading on the widest vector path the processor has.
bool CountLines(bool plain, TextReader* log, LogLineDecoder* decoder, LogReading* reading, LineCounts* counts) {
#if KW_VECTOR_AVX2
  if (reading->vectors == VectorPath::kAvx2) {
    return plain ? CountPlainLinesAvx2(log, counts) : CountOptionLinesAvx2(log, decoder, reading, counts);
  }
#endif
  return plain ? CountPlainLines<Sse2Lanes>(log, counts) : CountOptionLines<Sse2Lanes>(log, decoder, reading, counts);
}

}  // namespace

void EveryCaller::Grow() {
  std::vector<Slot> grown(std::max<size_t>(64, 2 * slots_.size()), Slot{});
  for (const Slot& slot : slots_) {
    if (slot.caller == 0) continue;
    CallerName name;
    std::copy(std::begin(slot.words), std::end(slot.words), name.words);
    name.length = slot.length;
    grown[Find(name, grown)] = slot;
  }
  slots_.swap(grown);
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

// The whole log, once: calls, new users, the first stamp and each user's
// calls. With options, lines outside the period are none of the log's, and
// a user left out makes no call, as the sysop makes none.
void CallerLogReading::Read(AnalysisRecord* state) {
  state->calls = 0;
  state->newUsers = 0;
  ListedNames listed(NamesOf(users_));
  LogReading plain;
  LogReading& reading = reading_ != nullptr ? *reading_ : plain;
  LogLineDecoder decoder(reading.charset);
  bool asTheBoardWritesThem = reading.charset == LogCharset::kCp865 && !reading.period.given();
  if (everyCaller_) everyCaller_.emplace();  // counted afresh, as the reading is
  LineCounts counts(&listed, reading, everyCaller_ ? &*everyCaller_ : nullptr, state);
  TextReader log;
  if (log.Open(logName_.view(), DosFile::Links::kOwnersOnly, DosFile::Wait::kForWriter,
               TextReader::Bytes::kMappedWhereRegular)) {
    decoder.SetUp(&log);
    // A failed read ends the scan quietly.
    IgnoreResult(CountLines(asTheBoardWritesThem && counts.Plain(), &log, &decoder, &reading, &counts));
  }
  IgnoreResult(log.Close());  // a failed close changes nothing the scan counted
  counts.Finish();
  calls_.resize(users_.size());
  for (size_t i = 0; i < users_.size(); ++i) calls_[i] = listed.CallsOf(i);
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
