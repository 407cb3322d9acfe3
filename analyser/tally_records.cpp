// Field-by-field coding of the scratch files' records.
#include "analyser/tally_records.h"

namespace {

// The 52 bytes both records share. Everything not written stays zero.
template <typename Tally>
RecordBytes EncodeSharedHead(const Tally& tally) {
  RecordBytes record{};
  StoreSharedHead(tally, record.data());
  return record;
}


}  // namespace

RecordBytes EncodeUserTally(const UserTally& tally) {
  RecordBytes record = EncodeSharedHead(tally);
  // The counters fill bytes 52 to 63, the rest of the record; uploads of 258 stand there as 2, 1,
  // 0, 0.
  EncodeFixed32(record.data() + kUploadsOffset, tally.uploads);
  EncodeFixed32(record.data() + kDownloadsOffset, tally.downloads);
  EncodeFixed32(record.data() + kCallsOffset, tally.calls);
  return record;
}

UserTally DecodeUserTally(const RecordBytes& record) {
  UserTally tally;
  // Reads at the offsets EncodeUserTally writes, so the two must change together.
  LoadSharedHead(record.data(), &tally);
  tally.uploads = DecodeFixed32(record.data() + kUploadsOffset);
  tally.downloads = DecodeFixed32(record.data() + kDownloadsOffset);
  tally.calls = DecodeFixed32(record.data() + kCallsOffset);
  return tally;
}

RecordBytes EncodeFileTally(const FileTally& tally) {
  RecordBytes record = EncodeSharedHead(tally);
  // Bytes 52 to 55 and 60 to 63, a UserTally's uploads and calls, keep the zeros EncodeSharedHead
  // gave them.
  EncodeFixed32(record.data() + kDownloadsOffset, tally.downloads);
  return record;
}

FileTally DecodeFileTally(const RecordBytes& record) {
  FileTally tally;
  LoadSharedHead(record.data(), &tally);
  // The reserved bytes are not read, so whatever they hold becomes zero when the tally is encoded
  // again.
  tally.downloads = DecodeFixed32(record.data() + kDownloadsOffset);
  return tally;
}
