// The second reading of the transfer log: downloads per file.
#include "analyser/file_tally.h"

#include "analyser/analysis_state.h"
#include "analyser/fatal_error.h"
#include "analyser/log_copy.h"
#include "analyser/run_files.h"
#include "platform/text_file.h"

namespace {

bool CountsAsDownload(const TransferLine& line) {
  return !IsSysop(line.userName) && line.kind == kDownloadKind;
}

}  // namespace

void UpsertFileTally(const TransferLine& line, TallyTable* tally) {
  RecordBytes* record = tally->Find(line.fileName.view());
  if (record != nullptr) {
    StoreSharedHead(line, record->data());
  } else {
    RecordBytes fresh{};
    StoreSharedHead(line, fresh.data());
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

  ShortString<255> text;
  TransferLine line;
  while (!log.AtEnd() && ok) {
    if (!log.ReadLine(&text)) ok = false;
    if (!ok || !ParseTransferLine(text, &line) || !CountsAsDownload(line)) continue;
    UpsertFileTally(line, &scratch.tally);
  }

  // The file gets the records as far as the log was read, also after a failure.
  if (!log.Close()) ok = false;
  if (!scratch.tally.WriteTo(&scratch.records)) ok = false;
  if (!scratch.records.Close()) ok = false;
  if (!ok) FatalError("Could not create temporary file !");
}
