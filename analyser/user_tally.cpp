// The first phase of a run: the transfer log tallied per user into the two
// user scratch files, and the run's download and upload totals.
#include "analyser/user_tally.h"

#include <cstring>

#include "analyser/analysis_phases.h"
#include "analyser/analysis_state.h"
#include "analyser/board_lock.h"
#include "analyser/fatal_error.h"
#include "analyser/log_copy.h"
#include "analyser/run_files.h"
#include "analyser/tally_batch.h"
#include "console/console.h"
#include "platform/text_file.h"

namespace {

void CountTransfer(uint8_t kind, int32_t* downloads, int32_t* uploads) {
  if (kind == kDownloadKind) CountOne(downloads);
  if (kind == kUploadKind) CountOne(uploads);
}

void CountTransfer(uint8_t kind, RecordBytes* record) {
  if (kind == kDownloadKind) CountOneInRecord(record, kDownloadsOffset);
  if (kind == kUploadKind) CountOneInRecord(record, kUploadsOffset);
}

}  // namespace

void UpsertUserTally(const TransferFields& fields, std::string_view userName, uint32_t hash, TallyTable* tally) {
  RecordBytes* record = tally->Find(userName, hash);
  if (record != nullptr) {
    std::memcpy(record->data(), fields.head.data(), kUserNameOffset);  // all but the key
  } else {
    RecordBytes fresh = fields.head;
    UpperCaseHead(&fresh);
    record = tally->Append(fresh);
  }
  CountTransfer(fields.kind(), record);
}

void TallyUserTransfers(const ShortString<255>& transferLogName) {
  WriteLine("Sorting log-file information ....");
  // Before the first scratch file is made: a second run waits here.
  if (!LockBoardDirectory()) FatalError("Could not create temporary files !");
  bool ok = true;
  TextReader log;
  UserScratchFiles files;
  if (!OpenLog(&log, transferLogName)) ok = false;
  if (!files.uploads.Create(kUploadScratchName)) ok = false;
  if (!files.downloads.Create(kDownloadScratchName)) ok = false;

  std::string_view text;
  TallyBatch batch(&files.tally, UpsertUserTally);
  while (!log.AtEnd() && ok) {
    if (!log.ReadLineView(&text)) ok = false;
    TransferFields* fields = batch.Fields();
    if (!ok || !TakeTransferFields(text, fields) || IsSysopAsWritten(fields->userName())) continue;
    CountTransfer(fields->kind(), &AnalysisState.downloads, &AnalysisState.uploads);
    batch.Add(fields->userName());
  }
  batch.Run();

  // Both files get the records as far as the log was read, also after a
  // failure, as upserting into each file line by line would have left them.
  if (!log.Close()) ok = false;
  files.tally.ForEach(UpperCaseHead);
  if (!files.tally.WriteTo(&files.uploads)) ok = false;
  if (!files.uploads.Close()) ok = false;
  if (!files.tally.WriteTo(&files.downloads)) ok = false;
  if (!files.downloads.Close()) ok = false;
  if (!ok) FatalError("Could not create temporary files !");
}
