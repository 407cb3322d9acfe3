// The transfer log's line, as the tallies read it. A line is used only when
// it has more than 30 characters; it is upper-cased before any field is
// taken:
//   columns 1-6 date, 8-11 time, 13 transfer type ("D" download, "U" upload),
//   17-28 file name (always 12 columns, blanks included),
//   30 to the end the user name, cut to 25 characters.
//
// The fields are taken straight into the places they have in a record's
// first 52 bytes (the head both tallies' records share). On x86-64 the head
// is made in four SSE2 registers from the line's first 64 bytes, upper-cased
// sixteen (on the AVX2 path 32) at a time, and hashed and compared from
// there: nothing is written to memory to be read back at once
// (bench/line_perftest: 10.8 ns per line with both keys hashed, 9.8 on the
// AVX2 path, against 25 for the byte-by-byte path). Built with KW_PORTABLE,
// or for another processor, the head is made byte by byte.
#ifndef KW_ANALYSER_TRANSFER_LINE_H_
#define KW_ANALYSER_TRANSFER_LINE_H_

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "analyser/tally_records.h"
#include "analyser/upper_case_sse2.h"
#include "common/code_page.h"
#include "common/record_bytes.h"
#include "common/short_string.h"


constexpr int kShortestTransferLine = 31;
constexpr uint8_t kDownloadKind = 'D';
constexpr uint8_t kUploadKind = 'U';

// The counters of a record that a line adds one to: a bit for each.
using CounterLanes = unsigned;
constexpr CounterLanes kCountUpload = 1;    // bytes 52-55
constexpr CounterLanes kCountDownload = 2;  // bytes 56-59
// A user's line counts as its transfer type says; any other type counts
// in neither.
inline CounterLanes LanesOfKind(uint8_t kind) {
  return static_cast<CounterLanes>(kind == kUploadKind) | static_cast<CounterLanes>(kind == kDownloadKind) << 1;
}

// The bytes a line may be read beyond its ends when it comes from the line
// reader (TextReader::ForEachLine keeps at least these many readable).
constexpr size_t kLineReadBefore = 0;
constexpr size_t kLineReadAfter = 64;

// A tally's key as four words of a record (in memory order), the bytes
// around the key field masked out: the key's length byte and characters,
// and the zeros behind them.
struct KeyWords {
  uint64_t w[4];
  friend bool operator==(const KeyWords&, const KeyWords&) = default;
};

namespace transfer_line_internal {

// The bytes [from, to) of a word read from memory.
constexpr uint64_t ByteMask(int from, int to) {
  uint64_t mask = 0;
  for (int b = from; b < to; ++b) {
    mask |= uint64_t{0xFF} << (std::endian::native == std::endian::little ? 8 * b : 8 * (7 - b));
  }
  return mask;
}

// The word that eight bytes in memory make.
constexpr uint64_t WordOf(const char (&bytes)[9]) {
  uint64_t word = 0;
  for (int b = 0; b < 8; ++b) {
    word |= uint64_t{static_cast<unsigned char>(bytes[b])}
            << (std::endian::native == std::endian::little ? 8 * b : 8 * (7 - b));
  }
  return word;
}

inline uint64_t LoadWord(const uint8_t* bytes) {
  uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

}  // namespace transfer_line_internal

// Where a key stands in the record: from word kFirstWord on, four words
// masked by kMask; and as a bit for each of the record's bytes, kBytes.
struct UserKey {
  static constexpr int kFirstWord = kUserNameOffset / 8;  // bytes 24-55
  static constexpr uint64_t kMask[4] = {
      transfer_line_internal::ByteMask(kUserNameOffset % 8, 8), ~uint64_t{0}, ~uint64_t{0},
      transfer_line_internal::ByteMask(0, kUploadsOffset % 8)};
  static constexpr uint64_t kBytes = ((uint64_t{1} << (kUploadsOffset - kUserNameOffset)) - 1) << kUserNameOffset;
};
struct FileKey {
  static constexpr int kFirstWord = kFileNameOffset / 8;  // bytes 8-39
  static constexpr uint64_t kMask[4] = {
      transfer_line_internal::ByteMask(kFileNameOffset % 8, 8), ~uint64_t{0},
      transfer_line_internal::ByteMask(0, kUserNameOffset % 8), 0};
  static constexpr uint64_t kBytes = ((uint64_t{1} << (kUserNameOffset - kFileNameOffset)) - 1) << kFileNameOffset;
};
static_assert(kUserNameOffset + 1 + kUserNameMax == kUploadsOffset && kUploadsOffset % 8 == 4);
static_assert(kFileNameOffset + 1 + kFileNameMax == kUserNameOffset && kUserNameOffset % 8 == 2);

// The user key of the sysop's lines: the name SYSOP (bytes 26-31 of the
// first word are its length and its letters).
inline constexpr KeyWords kSysopKey = {{transfer_line_internal::WordOf("\0\0\5SYSOP"), 0, 0, 0}};
static_assert(UserKey::kFirstWord * 8 + 2 == kUserNameOffset);

// The key of a record in memory (a tally's slot).
template <typename Key>
KeyWords KeyOfRecord(const uint8_t* record) {
  KeyWords key;
  for (int i = 0; i < 4; ++i) {
    key.w[i] = transfer_line_internal::LoadWord(record + 8 * (Key::kFirstWord + i)) & Key::kMask[i];
  }
  return key;
}

// The line's fields, upper-cased, in their places in a record's first 52
// bytes: each text field as its length byte and characters with zeros
// behind. The counters' bytes are zero.
class TransferFields {
 public:
  uint8_t kind() const;
  template <typename Key>
  KeyWords KeyOf() const {
    KeyWords key;
    for (int i = 0; i < 4; ++i) key.w[i] = Word(Key::kFirstWord + i) & Key::kMask[i];
    return key;
  }
  // Whether the record's key field holds this line's key; in SSE2
  // registers, a compare of the parts the key stands in.
  template <typename Key>
  bool SameKeyAs(const uint8_t* record) const;
  // The cut user name, upper-cased, is exactly SYSOP: the sysop's own line,
  // which counts in no tally.
  bool IsSysop() const;
  // The whole record: the head and zero counters.
  RecordBytes Record() const;
  // Writes the head over a record's first 52 bytes, keeping its counters.
  void StoreHead(uint8_t* record) const;
  // Writes the whole record, its counters zero but for bytes 60-63, which
  // take tag (in the machine's byte order).
  void StoreRecord(uint8_t* record, uint32_t tag) const;
  // The same, each counter of the lanes then counted once: the head over
  // the record's, or the record new with its tag. A count stops at
  // 2^31 - 1 (INT32_MAX) instead of wrapping. Done in registers, the
  // record is written once and never read back (bench/table_perftest: 71.9
  // against 74.5 ns per line with a million users, the same with fewer).
  void StoreHeadCounting(uint8_t* record, CounterLanes lanes) const;
  void StoreRecordCounting(uint8_t* record, uint32_t tag, CounterLanes lanes) const;

 private:
  friend inline bool TakeFieldsOfReadLine(std::string_view line, TransferFields* fields);
#if KW_VECTOR_SSE2
  friend inline void TakeUpperCasedFields(__m128i bytes0, __m128i bytes16, __m128i bytes32, __m128i bytes48,
                                          int userLength, TransferFields* fields);
#endif
  uint64_t Word(int k) const;

#if KW_VECTOR_SSE2
  __m128i part_[4];
#else
  alignas(16) RecordBytes bytes_;
#endif
};

// Takes the fields of a line that the line reader gives, which may be read
// kLineReadBefore bytes before and kLineReadAfter bytes after; false for a
// line of 30 characters or fewer, which the tallies ignore. A line of more
// than 30 characters always holds the date, time, type and file name
// whole; the user name is what stands from column 30 on, at most 25
// characters of it, and whatever the line holds beyond that is never
// looked at.
[[nodiscard]] inline bool TakeFieldsOfReadLine(std::string_view line, TransferFields* fields);
// The same on a vector path: the line's 64 bytes are upper-cased 32 at a
// time on the AVX2 path.
[[nodiscard]] inline bool TakeFieldsOfReadLine(Sse2Lanes, std::string_view line, TransferFields* fields) {
  return TakeFieldsOfReadLine(line, fields);
}
#if KW_VECTOR_AVX2
[[nodiscard]] KW_AVX2 inline bool TakeFieldsOfReadLine(Avx2Lanes, std::string_view line, TransferFields* fields);
#endif

// ---- inline parts -------------------------------------------------------

namespace transfer_line_internal {

inline int UserNameLength(std::string_view text) {
  return static_cast<int>(std::min<size_t>(text.size() - 29, kUserNameMax));
}

}  // namespace transfer_line_internal

#if KW_VECTOR_SSE2

namespace transfer_line_internal {

inline __m128i Load(const char* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }

inline __m128i Bytes(char b0, char b1, char b2, char b3, char b4, char b5, char b6, char b7, char b8, char b9,
                     char b10, char b11, char b12, char b13, char b14, char b15) {
  return _mm_setr_epi8(b0, b1, b2, b3, b4, b5, b6, b7, b8, b9, b10, b11, b12, b13, b14, b15);
}

}  // namespace transfer_line_internal

// The line's first 64 bytes are upper-cased sixteen at a time, in four
// registers, and moved to their places in the record by whole-register
// shifts: record byte i of part 0 is line byte i - 1 for the date and
// time, line byte i for the type, line byte i + 2 for the start of the file
// name; from part 1 on every byte is line byte i + 2. The length bytes are
// put in, and the bytes behind the user name masked out by comparing each
// place with the name's length (bench/line_perftest: 10.8 against 12.6 ns
// per line for six loads upper-cased where each part needs them).
inline void TakeUpperCasedFields(__m128i bytes0, __m128i bytes16, __m128i bytes32, __m128i bytes48, int userLength,
                                 TransferFields* fields) {
  using transfer_line_internal::Bytes;
  const char x = static_cast<char>(0xFF);
  const __m128i dateAndTime = Bytes(0, x, x, x, x, x, x, 0, x, x, x, x, 0, 0, 0, 0);
  const __m128i kind = Bytes(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, x, 0, 0, 0);
  const __m128i lengths = Bytes(6, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 12, 0, 0);
  const __m128i fileEnd = Bytes(x, x, x, x, x, x, x, x, x, x, 0, 0, 0, 0, 0, 0);
  // The place of each byte in the user name, 127 where there is none.
  const __m128i userPlace1 = Bytes(127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 0, 1, 2, 3, 4);
  const __m128i userPlace2 = Bytes(5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20);
  const __m128i userPlace3 = Bytes(21, 22, 23, 24, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127);

  __m128i length = _mm_set1_epi8(static_cast<char>(userLength));
  __m128i part0 = _mm_or_si128(_mm_and_si128(_mm_slli_si128(bytes0, 1), dateAndTime), _mm_and_si128(bytes0, kind));
  part0 = _mm_or_si128(_mm_or_si128(part0, _mm_slli_si128(bytes16, 14)), lengths);
  __m128i keep1 = _mm_or_si128(fileEnd, _mm_cmpgt_epi8(length, userPlace1));
  __m128i part1 = _mm_and_si128(_mm_or_si128(_mm_srli_si128(bytes16, 2), _mm_slli_si128(bytes32, 14)), keep1);
  part1 = _mm_or_si128(part1, _mm_slli_si128(_mm_cvtsi32_si128(userLength), kUserNameOffset - 16));
  __m128i part2 = _mm_and_si128(_mm_or_si128(_mm_srli_si128(bytes32, 2), _mm_slli_si128(bytes48, 14)),
                                _mm_cmpgt_epi8(length, userPlace2));
  __m128i part3 = _mm_and_si128(_mm_srli_si128(bytes48, 2), _mm_cmpgt_epi8(length, userPlace3));
  fields->part_[0] = part0;
  fields->part_[1] = part1;
  fields->part_[2] = part2;
  fields->part_[3] = part3;
}

inline bool TakeFieldsOfReadLine(std::string_view line, TransferFields* fields) {
  using transfer_line_internal::Load;
  if (line.size() < kShortestTransferLine) return false;
  const char* text = line.data();
  TakeUpperCasedFields(UpperCase16(Load(text)), UpperCase16(Load(text + 16)), UpperCase16(Load(text + 32)),
                       UpperCase16(Load(text + 48)), transfer_line_internal::UserNameLength(line), fields);
  return true;
}

#if KW_VECTOR_AVX2
KW_AVX2 inline bool TakeFieldsOfReadLine(Avx2Lanes, std::string_view line, TransferFields* fields) {
  if (line.size() < kShortestTransferLine) return false;
  __m256i low = UpperCase32At(line.data());
  __m256i high = UpperCase32At(line.data() + 32);
  TakeUpperCasedFields(_mm256_castsi256_si128(low), _mm256_extracti128_si256(low, 1), _mm256_castsi256_si128(high),
                       _mm256_extracti128_si256(high, 1), transfer_line_internal::UserNameLength(line), fields);
  return true;
}
#endif

inline RecordBytes TransferFields::Record() const {
  RecordBytes record;
  for (int i = 0; i < 4; ++i) _mm_storeu_si128(reinterpret_cast<__m128i*>(record.data() + 16 * i), part_[i]);
  return record;
}

inline uint8_t TransferFields::kind() const {
  static_assert(kKindOffset % 2 == 0);  // the low byte of its 16-bit lane
  return static_cast<uint8_t>(_mm_extract_epi16(part_[kKindOffset / 16], (kKindOffset % 16) / 2) & 0xFF);
}

// The user name's length and first five characters stand in bytes 10-15
// of part 1; a name of five has zeros behind it.
inline bool TransferFields::IsSysop() const {
  static_assert(kUserNameOffset == 16 + 10);
  const __m128i sysop = _mm_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 'S', 'Y', 'S', 'O', 'P');
  return (_mm_movemask_epi8(_mm_cmpeq_epi8(part_[1], sysop)) & 0xFC00) == 0xFC00;
}

template <typename Key>
inline bool TransferFields::SameKeyAs(const uint8_t* record) const {
  uint64_t same = 0;
  for (int p = 0; p < 4; ++p) {
    if (((Key::kBytes >> (16 * p)) & 0xFFFF) == 0) continue;
    __m128i stored = _mm_loadu_si128(reinterpret_cast<const __m128i*>(record + 16 * p));
    same |= uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(stored, part_[p])))} << (16 * p);
  }
  return (same & Key::kBytes) == Key::kBytes;
}

inline uint64_t TransferFields::Word(int k) const {
  __m128i part = part_[k / 2];
  if (k % 2 == 1) part = _mm_unpackhi_epi64(part, part);
  return static_cast<uint64_t>(_mm_cvtsi128_si64(part));
}

inline void TransferFields::StoreHead(uint8_t* record) const {
  // Bytes 48-51 of the head, and the counters as they are.
  const __m128i keep = _mm_setr_epi32(0, -1, -1, -1);
  auto* parts = reinterpret_cast<__m128i*>(record);
  _mm_storeu_si128(parts + 0, part_[0]);
  _mm_storeu_si128(parts + 1, part_[1]);
  _mm_storeu_si128(parts + 2, part_[2]);
  __m128i counters = _mm_and_si128(_mm_loadu_si128(parts + 3), keep);
  _mm_storeu_si128(parts + 3, _mm_or_si128(part_[3], counters));
}

inline void TransferFields::StoreRecord(uint8_t* record, uint32_t tag) const {
  auto* parts = reinterpret_cast<__m128i*>(record);
  _mm_storeu_si128(parts + 0, part_[0]);
  _mm_storeu_si128(parts + 1, part_[1]);
  _mm_storeu_si128(parts + 2, part_[2]);
  _mm_storeu_si128(parts + 3, _mm_or_si128(part_[3], _mm_slli_si128(_mm_cvtsi32_si128(static_cast<int>(tag)), 12)));
}

namespace transfer_line_internal {

// The lanes as ones in the counters' places of bytes 48-63.
inline __m128i LaneOnes(CounterLanes lanes) {
  return _mm_and_si128(_mm_setr_epi32(0, static_cast<int>(lanes & kCountUpload), static_cast<int>(lanes >> 1), 0),
                       _mm_setr_epi32(0, 1, 1, 0));
}

}  // namespace transfer_line_internal

inline void TransferFields::StoreHeadCounting(uint8_t* record, CounterLanes lanes) const {
  const __m128i keep = _mm_setr_epi32(0, -1, -1, -1);
  auto* parts = reinterpret_cast<__m128i*>(record);
  __m128i counters = _mm_and_si128(_mm_loadu_si128(parts + 3), keep);
  __m128i full = _mm_cmpeq_epi32(counters, _mm_set1_epi32(INT32_MAX));
  counters = _mm_add_epi32(counters, _mm_andnot_si128(full, transfer_line_internal::LaneOnes(lanes)));
  _mm_storeu_si128(parts + 0, part_[0]);
  _mm_storeu_si128(parts + 1, part_[1]);
  _mm_storeu_si128(parts + 2, part_[2]);
  _mm_storeu_si128(parts + 3, _mm_or_si128(part_[3], counters));
}

inline void TransferFields::StoreRecordCounting(uint8_t* record, uint32_t tag, CounterLanes lanes) const {
  auto* parts = reinterpret_cast<__m128i*>(record);
  __m128i counters = _mm_or_si128(transfer_line_internal::LaneOnes(lanes),
                                  _mm_slli_si128(_mm_cvtsi32_si128(static_cast<int>(tag)), 12));
  _mm_storeu_si128(parts + 0, part_[0]);
  _mm_storeu_si128(parts + 1, part_[1]);
  _mm_storeu_si128(parts + 2, part_[2]);
  _mm_storeu_si128(parts + 3, _mm_or_si128(part_[3], counters));
}

#else

namespace transfer_line_internal {

// Columns [column, column + Max) of a line long enough to hold them all.
template <int Max>
void StoreWhole(std::string_view text, int column, uint8_t* field) {
  field[0] = static_cast<uint8_t>(Max);
  UpperCaseBytes(text.data() + column - 1, Max, reinterpret_cast<char*>(field + 1));
}

}  // namespace transfer_line_internal

inline bool TakeFieldsOfReadLine(std::string_view text, TransferFields* fields) {
  using transfer_line_internal::StoreWhole;
  if (text.size() < kShortestTransferLine) return false;
  fields->bytes_ = RecordBytes{};
  uint8_t* head = fields->bytes_.data();
  StoreWhole<6>(text, 1, head + kDateOffset);
  StoreWhole<4>(text, 8, head + kTimeOffset);
  head[kKindOffset] = static_cast<uint8_t>(UpperCaseByte(text[12]));
  StoreWhole<kFileNameMax>(text, 17, head + kFileNameOffset);
  int userLength = transfer_line_internal::UserNameLength(text);
  head[kUserNameOffset] = static_cast<uint8_t>(userLength);
  UpperCaseBytes(text.data() + 29, static_cast<size_t>(userLength), reinterpret_cast<char*>(head + kUserNameOffset + 1));
  return true;
}

inline RecordBytes TransferFields::Record() const { return bytes_; }

inline uint8_t TransferFields::kind() const { return bytes_[kKindOffset]; }

inline uint64_t TransferFields::Word(int k) const { return transfer_line_internal::LoadWord(bytes_.data() + 8 * k); }

template <typename Key>
inline bool TransferFields::SameKeyAs(const uint8_t* record) const {
  return KeyOfRecord<Key>(record) == KeyOf<Key>();
}

inline bool TransferFields::IsSysop() const { return KeyOf<UserKey>() == kSysopKey; }

inline void TransferFields::StoreHead(uint8_t* record) const { std::memcpy(record, bytes_.data(), kSharedHeadSize); }

inline void TransferFields::StoreRecord(uint8_t* record, uint32_t tag) const {
  std::memcpy(record, bytes_.data(), kRecordSize);
  std::memcpy(record + kCallsOffset, &tag, sizeof tag);
}

namespace transfer_line_internal {

inline void CountLanes(uint8_t* record, CounterLanes lanes) {
  for (int offset : {kUploadsOffset, kDownloadsOffset}) {
    int32_t count = DecodeFixed32(record + offset);
    if ((lanes & (offset == kUploadsOffset ? kCountUpload : kCountDownload)) != 0 && count < INT32_MAX) {
      EncodeFixed32(record + offset, count + 1);
    }
  }
}

}  // namespace transfer_line_internal

inline void TransferFields::StoreHeadCounting(uint8_t* record, CounterLanes lanes) const {
  StoreHead(record);
  transfer_line_internal::CountLanes(record, lanes);
}

inline void TransferFields::StoreRecordCounting(uint8_t* record, uint32_t tag, CounterLanes lanes) const {
  StoreRecord(record, tag);
  transfer_line_internal::CountLanes(record, lanes);
}

#endif

#endif  // KW_ANALYSER_TRANSFER_LINE_H_
