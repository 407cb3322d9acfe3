// The transfer log's line, as the tallies read it. A line is used only when
// it has more than 30 characters; it is upper-cased before any field is
// taken:
//   columns 1-6 date, 8-11 time, 13 transfer type ("D" download, "U" upload),
//   17-28 file name (always 12 columns, blanks included),
//   30 to the end the user name, cut to 25 characters.
//
// The fields are taken straight into the places they have in a record's
// first 52 bytes (the head both tallies' records share). On x86-64 the head
// is made in four SSE2 registers from six loads of the line, upper-cased
// sixteen bytes at a time, and hashed and compared from there: nothing is
// written to memory to be read back at once (bench/line_perftest: 13.5
// against 29.6 ns per line for the byte-by-byte path). Built with
// KW_PORTABLE, or for another processor, the head is made byte by byte.
#ifndef KW_ANALYSER_TRANSFER_LINE_H_
#define KW_ANALYSER_TRANSFER_LINE_H_

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "analyser/tally_records.h"
#include "analyser/upper_case_sse2.h"
#include "common/record_bytes.h"
#include "common/short_string.h"


constexpr int kShortestTransferLine = 31;
constexpr uint8_t kDownloadKind = 'D';
constexpr uint8_t kUploadKind = 'U';

// The bytes a line may be read beyond its ends when it comes from the line
// reader (TextReader::ForEachLine keeps at least these many readable).
constexpr size_t kLineReadBefore = 1;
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
// masked by kMask.
struct UserKey {
  static constexpr int kFirstWord = kUserNameOffset / 8;  // bytes 24-55
  static constexpr uint64_t kMask[4] = {
      transfer_line_internal::ByteMask(kUserNameOffset % 8, 8), ~uint64_t{0}, ~uint64_t{0},
      transfer_line_internal::ByteMask(0, kUploadsOffset % 8)};
};
struct FileKey {
  static constexpr int kFirstWord = kFileNameOffset / 8;  // bytes 8-39
  static constexpr uint64_t kMask[4] = {
      transfer_line_internal::ByteMask(kFileNameOffset % 8, 8), ~uint64_t{0},
      transfer_line_internal::ByteMask(0, kUserNameOffset % 8), 0};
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
  // The cut user name, upper-cased, is exactly SYSOP: the sysop's own line,
  // which counts in no tally.
  bool IsSysop() const { return KeyOf<UserKey>() == kSysopKey; }
  // The whole record: the head and zero counters.
  RecordBytes Record() const;
  // Writes the head over a record's first 52 bytes, keeping its counters.
  void StoreHead(uint8_t* record) const;
  // Writes the whole record, its counters zero but for bytes 60-63, which
  // take tag (in the machine's byte order).
  void StoreRecord(uint8_t* record, uint32_t tag) const;

 private:
  friend bool TakeFieldsOfReadLine(std::string_view line, TransferFields* fields);
  uint64_t Word(int k) const;

#if KW_VECTOR_SSE2
  __m128i part_[4];
#else
  alignas(16) RecordBytes bytes_;
#endif
};

// Takes the fields of a line that the line reader gives, which may be read
// kLineReadBefore bytes before and kLineReadAfter bytes after; false for a
// line of 30 characters or fewer, which the tallies ignore.
[[nodiscard]] bool TakeFieldsOfReadLine(std::string_view line, TransferFields* fields);
// ---- inline parts -------------------------------------------------------

#if KW_VECTOR_SSE2

inline uint8_t TransferFields::kind() const {
  static_assert(kKindOffset % 2 == 0);  // the low byte of its 16-bit lane
  return static_cast<uint8_t>(_mm_extract_epi16(part_[kKindOffset / 16], (kKindOffset % 16) / 2) & 0xFF);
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

#else

inline uint8_t TransferFields::kind() const { return bytes_[kKindOffset]; }

inline uint64_t TransferFields::Word(int k) const { return transfer_line_internal::LoadWord(bytes_.data() + 8 * k); }

inline void TransferFields::StoreHead(uint8_t* record) const { std::memcpy(record, bytes_.data(), kSharedHeadSize); }

inline void TransferFields::StoreRecord(uint8_t* record, uint32_t tag) const {
  std::memcpy(record, bytes_.data(), kRecordSize);
  std::memcpy(record + kCallsOffset, &tag, sizeof tag);
}

#endif

#endif  // KW_ANALYSER_TRANSFER_LINE_H_
