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

// The count a matching record carries, through the index; false for a new file.
bool FindFileRecord(const FileTally& working, FileScratchFile* scratch, int32_t* record,
                    int32_t* downloads, bool* ok) {
  *record = scratch->index.Find(working.fileName.view());
  if (*record == RecordIndex::kNotFound) return false;
  RecordBytes found{};
  if (!scratch->records.Seek(*record) || !scratch->records.Read(&found)) *ok = false;
  *downloads = RecordCounter(found, kDownloadsOffset);
  return true;
}

}  // namespace

FileTally FileTallyFromLine(const TransferLine& line) {
  FileTally tally;
  tally.date = line.date;
  tally.time = line.time;
  tally.kind = line.kind;
  tally.fileName = line.fileName;
  tally.userName = line.userName;
  return tally;
}

void UpsertFileTally(FileTally* working, FileScratchFile* scratch, bool* ok) {
  int32_t count = 0;
  if (!scratch->records.Size(&count)) *ok = false;
  int32_t target = count;
  int32_t downloads = 0;
  bool found = count > 0 && *ok && FindFileRecord(*working, scratch, &target, &downloads, ok);
  if (!found) {
    target = count;
    downloads = 0;
    scratch->index.Add(working->fileName.view(), target);
  }
  CountOne(&downloads);
  working->downloads = downloads;
  if (!scratch->records.Seek(target)) *ok = false;
  if (!scratch->records.Write(EncodeFileTally(*working))) *ok = false;
}

void TallyFileDownloads(const ShortString<255>& transferLogName) {
  bool ok = true;
  TextReader log;
  FileScratchFile scratch;
  if (!OpenLog(&log, transferLogName)) ok = false;
  if (!scratch.records.Create(kFileScratchName)) ok = false;

  while (!log.AtEnd() && ok) {
    ShortString<255> text;
    if (!log.ReadLine(&text)) ok = false;
    TransferLine line;
    if (!ok || !ParseTransferLine(text, &line) || !CountsAsDownload(line)) continue;
    FileTally working = FileTallyFromLine(line);
    UpsertFileTally(&working, &scratch, &ok);
  }

  if (!log.Close()) ok = false;
  if (!scratch.records.Close()) ok = false;
  if (!ok) FatalError("Could not create temporary file !");
}
