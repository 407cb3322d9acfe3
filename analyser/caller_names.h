// A caller-log line's name, and the listed names whose calls the scan
// counts. The name stands from column 20 on: upper-cased, cut to 25
// characters, its trailing blanks aside; it is taken as four words, the
// characters in memory order with zeros behind them, so that two names are
// the same exactly when their words and lengths are.
//
// A listed name is found by a hash of the words that sends no two listed
// names to one slot: the keys of the hash are drawn again, from a fixed
// sequence of seeds, until they do. A line's name then costs the hash and
// one slot's compare, with no branch on what the line holds
// (bench/caller_names_perftest: 11.9 against 35.6 ns per line comparing
// every listed name, 8.7 on the AVX2 path; whole runs on the lines-4x board
// took 0.242 s against 0.274 with the gate of the first character and the
// small hash of the first eight characters that went before). A list the
// draws cannot separate, or of more than kMostHashed names, is compared
// name by name.
#ifndef KW_ANALYSER_CALLER_NAMES_H_
#define KW_ANALYSER_CALLER_NAMES_H_

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "analyser/tally_records.h"
#include "analyser/upper_case_sse2.h"
#include "common/code_page.h"

constexpr int kCallerNameColumn = 20;

// The name of a caller-log line.
struct CallerName {
  uint64_t words[4] = {};  // the characters, zeros behind them
  size_t length = 0;
  std::string_view view() const { return {reinterpret_cast<const char*>(words), length}; }
};

// Takes the name of a line that the line reader gives (which may be read
// up to 64 bytes past its end); false for a line of 19 characters or fewer,
// which names nobody.
[[nodiscard]] inline bool TakeCallerName(std::string_view line, CallerName* name) {
  if (line.size() < static_cast<size_t>(kCallerNameColumn)) return false;
  const char* from = line.data() + kCallerNameColumn - 1;
  size_t available = std::min<size_t>(line.size() - (kCallerNameColumn - 1), kUserNameMax);
#if KW_VECTOR_SSE2
  const __m128i blank = _mm_set1_epi8(' ');
  __m128i low = UpperCase16At(from);
  __m128i high = UpperCase16At(from + 16);
  uint32_t blanks = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(low, blank))) |
                    static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(high, blank))) << 16;
  uint32_t others = ~blanks & ((uint32_t{1} << available) - 1);
  size_t length = 32 - static_cast<size_t>(std::countl_zero(others));
  __m128i lengths = _mm_set1_epi8(static_cast<char>(length));
  low = _mm_and_si128(low, _mm_cmpgt_epi8(lengths, _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15)));
  high = _mm_and_si128(high, _mm_cmpgt_epi8(lengths, _mm_setr_epi8(16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27,
                                                                   28, 29, 30, 31)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(name->words), low);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(name->words + 2), high);
  name->length = length;
#else
  char chars[sizeof name->words] = {};
  UpperCaseBytes(from, available, chars);
  size_t length = available;
  while (length > 0 && chars[length - 1] == ' ') chars[--length] = 0;
  std::memcpy(name->words, chars, sizeof chars);
  name->length = length;
#endif
  return true;
}

// The same on a vector path: the name's 32 bytes upper-cased and measured
// in one register on the AVX2 path.
[[nodiscard]] inline bool TakeCallerName(Sse2Lanes, std::string_view line, CallerName* name) {
  return TakeCallerName(line, name);
}

#if KW_VECTOR_AVX2
[[nodiscard]] KW_AVX2 inline bool TakeCallerName(Avx2Lanes, std::string_view line, CallerName* name) {
  if (line.size() < static_cast<size_t>(kCallerNameColumn)) return false;
  const char* from = line.data() + kCallerNameColumn - 1;
  size_t available = std::min<size_t>(line.size() - (kCallerNameColumn - 1), kUserNameMax);
  __m256i chars = UpperCase32At(from);
  uint32_t blanks = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(chars, _mm256_set1_epi8(' '))));
  uint32_t others = ~blanks & ((uint32_t{1} << available) - 1);
  size_t length = 32 - static_cast<size_t>(std::countl_zero(others));
  __m256i places = _mm256_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22,
                                    23, 24, 25, 26, 27, 28, 29, 30, 31);
  chars = _mm256_and_si256(chars, _mm256_cmpgt_epi8(_mm256_set1_epi8(static_cast<char>(length)), places));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(name->words), chars);
  name->length = length;
  return true;
}
#endif

// Whether the name is SYSOP, whose lines are no calls.
inline bool IsSysopName(const CallerName& name) {
  constexpr char kSysop[8] = {'S', 'Y', 'S', 'O', 'P'};
  uint64_t sysop;
  std::memcpy(&sysop, kSysop, sizeof sysop);
  return (name.words[0] == sysop) & (name.length == 5);
}

class ListedNames {
 public:
  enum class Match {
    kHashed,     // the hash that sends each listed name to a slot of its own
    kEveryName,  // each line compared with every listed name
  };
  static constexpr size_t kMostHashed = 64;

  // The names upper-cased, cut to 25 characters, their trailing blanks
  // aside; names that are the same count the same calls.
  explicit ListedNames(const std::vector<std::string_view>& names, Match match = Match::kHashed);

  // One more call of the line's name, when it is a listed one.
  void Count(const CallerName& name) {
    if (hashed_) {
      Slot& slot = slots_[SlotOf(name)];
      slot.calls += Same(slot, name);
      return;
    }
    for (Slot& slot : slots_) slot.calls += Same(slot, name);
  }
  // The calls of names[listed], stopping at 2^31 - 1.
  int32_t CallsOf(size_t listed) const;
  bool hashed() const { return hashed_; }

 private:
  struct alignas(64) Slot {
    uint64_t words[4] = {};
    uint64_t length = kNoName;
    int64_t calls = 0;
  };
  static constexpr uint64_t kNoName = ~uint64_t{0};  // the length of a free slot, which no name has
  static constexpr int kSlotBits = 8;

  static bool Same(const Slot& slot, const CallerName& name) {
    return ((slot.words[0] ^ name.words[0]) | (slot.words[1] ^ name.words[1]) | (slot.words[2] ^ name.words[2]) |
            (slot.words[3] ^ name.words[3]) | (slot.length ^ name.length)) == 0;
  }
  // Multiplying each word by a key of its own and keeping the top bits of
  // the sum: which names share a slot depends on the keys.
  size_t SlotOf(const CallerName& name) const {
    uint64_t sum = keys_[0] * name.words[0] + keys_[1] * name.words[1] + keys_[2] * name.words[2] +
                   keys_[3] * name.words[3] + keys_[4] * name.length + keys_[5];
    return static_cast<size_t>(sum >> (64 - kSlotBits));
  }
  bool Separates(const std::vector<CallerName>& names);

  std::vector<Slot> slots_;          // hashed: 2^kSlotBits; else the different names
  std::vector<size_t> slotOfName_;  // the slot of each listed name
  uint64_t keys_[6] = {};
  bool hashed_ = false;
};

#endif  // KW_ANALYSER_CALLER_NAMES_H_
