// Field-by-field decoding of the scratch files' records, as the reports
// read the entries they list.
#include "analyser/tally_records.h"

UserTally DecodeUserTally(const RecordBytes& record) {
  UserTally tally;
  // Reads at the offsets EncodeUserTally writes, so the two must change together.
  LoadSharedHead(record.data(), &tally);
  tally.uploads = DecodeFixed32(record.data() + kUploadsOffset);
  tally.downloads = DecodeFixed32(record.data() + kDownloadsOffset);
  tally.calls = DecodeFixed32(record.data() + kCallsOffset);
  return tally;
}

FileTally DecodeFileTally(const RecordBytes& record) {
  FileTally tally;
  LoadSharedHead(record.data(), &tally);
  // The reserved bytes are not read, so whatever they hold becomes zero when the tally is encoded
  // again.
  tally.downloads = DecodeFixed32(record.data() + kDownloadsOffset);
  return tally;
}
