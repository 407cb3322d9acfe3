// The second reading of the transfer log: downloads per file.
#include "analyser/file_tally.h"

#include <cstring>

#include "analyser/analysis_state.h"
#include "analyser/fatal_error.h"
#include "analyser/log_copy.h"
#include "analyser/run_files.h"
#include "analyser/tally_batch.h"
#include "platform/text_file.h"

namespace {

// Only downloads count, so a line of another type is passed over before its
// fields are taken.
bool IsDownloadLine(std::string_view text) {
  return text.size() >= kShortestTransferLine && TransferKind(text) == kDownloadKind;
}

}  // namespace

void UpsertFileTally(const TransferFields& fields, std::string_view fileName, uint32_t hash, TallyTable* tally) {
  RecordBytes* record = tally->Find(fileName, hash);
  if (record != nullptr) {
    // All but the key: date, time and kind before it, the user behind it.
    std::memcpy(record->data(), fields.head.data(), kFileNameOffset);
    std::memcpy(record->data() + kUserNameOffset, fields.head.data() + kUserNameOffset,
                kSharedHeadSize - kUserNameOffset);
  } else {
    RecordBytes fresh = fields.head;
    UpperCaseHead(&fresh);
    record = tally->Append(fresh);
  }
  CountOneInRecord(record, kDownloadsOffset);
}

void TallyFileDownloads(const ShortString<255>& transferLogName) {
  bool ok = true;
  TextReader log;
  FileScratchFile scratch;
  if (!OpenLog(&log, transferLogName)) ok = false;
  if (!scratch.records.Create(kFileScratchName)) ok = false;

  std::string_view text;
  TallyBatch batch(&scratch.tally, UpsertFileTally);
  while (!log.AtEnd() && ok) {
    if (!log.ReadLineView(&text)) ok = false;
    if (!ok || !IsDownloadLine(text)) continue;
    TransferFields* fields = batch.Fields();
    TakeTransferFields(text, fields);
    if (IsSysopAsWritten(fields->userName())) continue;
    batch.Add(fields->fileName());
  }
  batch.Run();

  // The file gets the records as far as the log was read, also after a failure.
  if (!log.Close()) ok = false;
  scratch.tally.ForEach(UpperCaseHead);
  if (!scratch.tally.WriteTo(&scratch.records)) ok = false;
  if (!scratch.records.Close()) ok = false;
  if (!ok) FatalError("Could not create temporary file !");
}
