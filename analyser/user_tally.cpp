// The first phase of a run: the transfer log tallied per user into the two
// user scratch files, and the run's download and upload totals.
#include "analyser/user_tally.h"

#include "analyser/analysis_phases.h"
#include "analyser/analysis_state.h"
#include "analyser/board_lock.h"
#include "analyser/fatal_error.h"
#include "analyser/log_copy.h"
#include "analyser/run_files.h"
#include "console/console.h"
#include "platform/text_file.h"

namespace {

void CountTransfer(uint8_t kind, int32_t* downloads, int32_t* uploads) {
  if (kind == kDownloadKind) CountOne(downloads);
  if (kind == kUploadKind) CountOne(uploads);
}

// Finds the user's record through the index; on a match the working record
// takes over its counters.
int32_t FindUserRecord(UserTally* working, UserScratchFiles* files, bool* ok) {
  int32_t record = files->index.Find(working->userName.view());
  if (record == RecordIndex::kNotFound) return record;
  RecordBytes found{};
  if (!files->uploads.Seek(record) || !files->uploads.Read(&found)) *ok = false;
  UserTally matching = DecodeUserTally(found);
  working->calls = matching.calls;
  working->downloads = matching.downloads;
  working->uploads = matching.uploads;
  return record;
}

}  // namespace

UserTally UserTallyFromLine(const TransferLine& line) {
  UserTally tally;
  tally.date = line.date;
  tally.time = line.time;
  tally.kind = line.kind;
  tally.fileName = line.fileName;
  tally.userName = line.userName;
  return tally;
}

void UpsertUserTally(UserTally* working, UserScratchFiles* files, bool* ok) {
  int32_t count = 0;
  if (!files->uploads.Size(&count)) *ok = false;
  working->calls = working->downloads = working->uploads = 0;
  int32_t target = RecordIndex::kNotFound;
  if (*ok && count > 0) target = FindUserRecord(working, files, ok);
  if (target == RecordIndex::kNotFound) {
    target = count;
    files->index.Add(working->userName.view(), target);
  }
  CountTransfer(working->kind, &working->downloads, &working->uploads);

  RecordBytes record = EncodeUserTally(*working);
  if (!files->uploads.Seek(target)) *ok = false;
  if (!files->downloads.Seek(target)) *ok = false;
  if (!files->uploads.Write(record)) *ok = false;
  if (!files->downloads.Write(record)) *ok = false;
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

  while (!log.AtEnd() && ok) {
    ShortString<255> text;
    if (!log.ReadLine(&text)) ok = false;
    TransferLine line;
    if (!ok || !ParseTransferLine(text, &line) || IsSysop(line.userName)) continue;
    UserTally working = UserTallyFromLine(line);
    UpsertUserTally(&working, &files, &ok);
    CountTransfer(line.kind, &AnalysisState.downloads, &AnalysisState.uploads);
  }

  if (!log.Close()) ok = false;
  if (!files.uploads.Close()) ok = false;
  if (!files.downloads.Close()) ok = false;
  if (!ok) FatalError("Could not create temporary files !");
}
