// What the tally perftests share: the fields of transfer lines taken from a
// buffer padded as the line reader pads its own, and the count of a line
// into a user table as the user tally counts a download.
#ifndef KW_BENCH_TALLY_LINES_H_
#define KW_BENCH_TALLY_LINES_H_

#include <string>
#include <vector>

#include "analyser/tally_records.h"
#include "analyser/tally_table.h"
#include "analyser/transfer_line.h"
#include "bench/perftest.h"
#include "common/text_file.h"

namespace perftest {

// The fields of one line of each of users different users, in order.
inline std::vector<TransferFields> FieldsOfDifferentUsers(int users) {
  PaddedLog log = MakePaddedLog(users, [](int user) { return TransferLine(user, 1); });
  std::vector<TransferFields> fields;
  for (std::string_view text : log.lines) {
    TransferFields line;
    if (TakeFieldsOfReadLine(text, &line)) fields.push_back(line);
  }
  return fields;
}

inline void CountLine(const TransferFields& fields, uint64_t hash, UserTallyTable* table) {
  RecordBytes* record = table->Upsert(fields, hash);
  if (record != nullptr) CountOneInRecord(record, kDownloadsOffset);
}

// Counts each line into the table.
inline void FillTable(const std::vector<TransferFields>& fields, UserTallyTable* table) {
  TallyBatch<UserKey, CountLine> batch(table);
  for (const TransferFields& line : fields) batch.Add(line);
  batch.Run();
}

}  // namespace perftest

#endif  // KW_BENCH_TALLY_LINES_H_
