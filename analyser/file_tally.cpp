// The second reading of the transfer log: downloads per file.
#include "analyser/file_tally.h"

#include <cstring>

#include "analyser/analysis_state.h"
#include "analyser/fatal_error.h"
#include "analyser/log_copy.h"
#include "analyser/run_files.h"
#include "platform/text_file.h"

namespace {

// Only downloads count, so a line of another type is passed over before its
// fields are taken.
bool IsDownloadLine(std::string_view text) {
  return text.size() >= kShortestTransferLine && TransferKind(text) == kDownloadKind;
}

}  // namespace

void UpsertFileTally(const TransferFields& fields, TallyTable* tally) {
  RecordBytes* record = tally->Find(fields.fileName());
  if (record != nullptr) {
    std::memcpy(record->data(), fields.head.data(), kSharedHeadSize);
  } else {
    record = tally->Append(fields.head);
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
  TransferFields fields;
  while (!log.AtEnd() && ok) {
    if (!log.ReadLineView(&text)) ok = false;
    if (!ok || !IsDownloadLine(text)) continue;
    TakeTransferFields(text, &fields);
    if (IsSysop(fields.userName())) continue;
    UpsertFileTally(fields, &scratch.tally);
  }

  // The file gets the records as far as the log was read, also after a failure.
  if (!log.Close()) ok = false;
  if (!scratch.tally.WriteTo(&scratch.records)) ok = false;
  if (!scratch.records.Close()) ok = false;
  if (!ok) FatalError("Could not create temporary file !");
}
