// The 64-byte records of the scratch files: UserTally in KW_UP.TMP and
// KW_DN.TMP, FileTally in KW_STAT.TMP. Both share the first 52 bytes and keep
// their download count at byte 56. Counters are 32-bit signed, little-endian;
// text fields are a length byte and the characters, their tails written as
// zeros, as are FileTally's reserved bytes.
#ifndef KW_ANALYSER_TALLY_RECORDS_H_
#define KW_ANALYSER_TALLY_RECORDS_H_

#include <cstdint>

#include "common/record_bytes.h"
#include "common/short_string.h"

// Field offsets, shared by both records.
constexpr int kDateOffset = 0;        // ShortString<6>
constexpr int kTimeOffset = 7;        // ShortString<4>
constexpr int kKindOffset = 12;       // one character
constexpr int kFileNameOffset = 13;   // ShortString<12>
constexpr int kUserNameOffset = 26;   // ShortString<25>
constexpr int kUploadsOffset = 52;    // UserTally; reserved in FileTally
constexpr int kDownloadsOffset = 56;
constexpr int kCallsOffset = 60;      // UserTally; reserved in FileTally

static_assert(kDateOffset + ShortString<6>::kStoredSize == kTimeOffset);
static_assert(kTimeOffset + ShortString<4>::kStoredSize == kKindOffset);
static_assert(kKindOffset + 1 == kFileNameOffset);
static_assert(kFileNameOffset + ShortString<12>::kStoredSize == kUserNameOffset);
static_assert(kUserNameOffset + ShortString<25>::kStoredSize == kUploadsOffset);
static_assert(kCallsOffset + 4 == kRecordSize);

// The bytes before the counters, which both records share.
constexpr int kSharedHeadSize = kUploadsOffset;

constexpr int kUserNameMax = 25;
constexpr int kFileNameMax = 12;

struct UserTally {
  ShortString<6> date;
  ShortString<4> time;
  uint8_t kind = 0;
  ShortString<12> fileName;
  ShortString<kUserNameMax> userName;  // the key
  int32_t uploads = 0;
  int32_t downloads = 0;
  int32_t calls = 0;
};

struct FileTally {
  ShortString<6> date;
  ShortString<4> time;
  uint8_t kind = 0;
  ShortString<kFileNameMax> fileName;  // the key
  ShortString<25> userName;
  int32_t downloads = 0;
};

// Inline: the tallies count a line with them.
inline void EncodeFixed32(uint8_t* out, int32_t value) {
  uint32_t bits = static_cast<uint32_t>(value);
  out[0] = static_cast<uint8_t>(bits);
  out[1] = static_cast<uint8_t>(bits >> 8);
  out[2] = static_cast<uint8_t>(bits >> 16);
  out[3] = static_cast<uint8_t>(bits >> 24);
}

inline int32_t DecodeFixed32(const uint8_t* in) {
  uint32_t bits = static_cast<uint32_t>(in[0]) | (static_cast<uint32_t>(in[1]) << 8) |
                  (static_cast<uint32_t>(in[2]) << 16) | (static_cast<uint32_t>(in[3]) << 24);
  return static_cast<int32_t>(bits);
}

// Reads the five fields the records share (date, time, kind, fileName,
// userName) from a record's first 52 bytes.
template <typename Fields>
void LoadSharedHead(const uint8_t* record, Fields* fields) {
  fields->date = ShortString<6>::Load(record + kDateOffset);
  fields->time = ShortString<4>::Load(record + kTimeOffset);
  fields->kind = record[kKindOffset];
  fields->fileName = ShortString<12>::Load(record + kFileNameOffset);
  fields->userName = ShortString<25>::Load(record + kUserNameOffset);
}

UserTally DecodeUserTally(const RecordBytes& record);
FileTally DecodeFileTally(const RecordBytes& record);

// A counter of an encoded record, by its offset.
inline int32_t RecordCounter(const RecordBytes& record, int offset) {
  return DecodeFixed32(record.data() + offset);
}

// Adds one to a counter of an encoded record; a count stops at 2^31 - 1
// (INT32_MAX) instead of wrapping.
inline void CountOneInRecord(RecordBytes* record, int offset) {
  int32_t count = RecordCounter(*record, offset);
  if (count < INT32_MAX) EncodeFixed32(record->data() + offset, count + 1);
}

#endif  // KW_ANALYSER_TALLY_RECORDS_H_
