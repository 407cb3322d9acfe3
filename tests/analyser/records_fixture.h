// What the analyser's tests build records and lines with, which the
// programs themselves never need: a record encoded field by field, and a
// transfer line's fields taken from any text (the programs take them only
// where the line reader holds a line, with room to read around it).
#ifndef KW_TESTS_ANALYSER_RECORDS_FIXTURE_H_
#define KW_TESTS_ANALYSER_RECORDS_FIXTURE_H_

#include <algorithm>
#include <cstring>
#include <string_view>

#include "analyser/tally_records.h"
#include "analyser/transfer_line.h"
#include "common/short_string.h"

namespace records_fixture {

// The five fields both records share, written into a record's first 52
// bytes; every byte no field writes stays zero.
template <typename Fields>
RecordBytes EncodeSharedHead(const Fields& fields) {
  RecordBytes record{};
  fields.date.Store(record.data() + kDateOffset);
  fields.time.Store(record.data() + kTimeOffset);
  record[kKindOffset] = fields.kind;
  fields.fileName.Store(record.data() + kFileNameOffset);
  fields.userName.Store(record.data() + kUserNameOffset);
  return record;
}

inline RecordBytes EncodeUserTally(const UserTally& tally) {
  RecordBytes record = EncodeSharedHead(tally);
  EncodeFixed32(record.data() + kUploadsOffset, tally.uploads);
  EncodeFixed32(record.data() + kDownloadsOffset, tally.downloads);
  EncodeFixed32(record.data() + kCallsOffset, tally.calls);
  return record;
}

inline RecordBytes EncodeFileTally(const FileTally& tally) {
  RecordBytes record = EncodeSharedHead(tally);
  EncodeFixed32(record.data() + kDownloadsOffset, tally.downloads);
  return record;
}

// The fields of any text, copied first into room the reader would give.
inline bool TakeTransferFields(std::string_view text, TransferFields* fields) {
  char padded[kLineReadBefore + ShortString<255>::kMax + kLineReadAfter] = {};
  size_t size = std::min<size_t>(text.size(), ShortString<255>::kMax);
  std::memcpy(padded + kLineReadBefore, text.data(), size);
  return TakeFieldsOfReadLine(std::string_view(padded + kLineReadBefore, size), fields);
}

// The same fields as texts.
struct TransferLine {
  ShortString<6> date;
  ShortString<4> time;
  uint8_t kind = 0;
  ShortString<kFileNameMax> fileName;
  ShortString<kUserNameMax> userName;
};

inline bool ParseTransferLine(std::string_view text, TransferLine* line) {
  TransferFields fields;
  if (!TakeTransferFields(text, &fields)) return false;
  RecordBytes record = fields.Record();
  LoadSharedHead(record.data(), line);
  return true;
}

}  // namespace records_fixture

#endif  // KW_TESTS_ANALYSER_RECORDS_FIXTURE_H_
