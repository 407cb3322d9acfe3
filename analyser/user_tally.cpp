// The one reading of the transfer log, feeding the user tally and the file
// tally from the same lines, so that both lists count the same log however
// it changes while the run goes on.
#include "analyser/user_tally.h"

#include <array>
#include <new>
#include <span>

#include "analyser/driver.h"
#include "analyser/file_tally.h"
#include "analyser/report_file.h"
#include "analyser/support_routines.h"
#include "console/console.h"
#include "platform/board_files.h"
#include "platform/board_lock.h"
#include "platform/phase_status.h"
#include "platform/record_file.h"
#include "platform/text_file.h"

// The fields of a line are taken where the reader's buffer holds it.
static_assert(kLineReadBefore <= TextReader::kViewPaddingBefore && kLineReadAfter <= TextReader::kViewPaddingAfter);

namespace {

constexpr char kFailure[] = "Could not create temporary files !";

void CountTransfer(uint8_t kind, int32_t* downloads, int32_t* uploads) {
  if (kind == kDownloadKind) CountOne(downloads);
  if (kind == kUploadKind) CountOne(uploads);
}

void SayAnotherRunIsAtWork() { WriteLine("Another run of KW_TALLY is at work in this board; waiting for it ...."); }

// Both scratch files get the records as far as the log was read, also after
// a failure, as upserting into each file line by line would have left them;
// the run keeps their handles, and the tally, for the reports.
void WriteUserScratchFiles(const UserTallyTable& users, DosFile* uploads, DosFile* downloads,
                           PhaseStatus* status) {
  std::array<DosFile*, 2> made;
  size_t count = 0;
  for (DosFile* file : {uploads, downloads}) {
    if (file->is_open()) made[count++] = file;
  }
  status->Check(users.WriteTo(std::span(made.data(), count)));
  AnalysisState.held.uploadScratch = std::move(*uploads);
  AnalysisState.held.downloadScratch = std::move(*downloads);
}

// Lines are counted as the reader finds them in its buffer. A table that
// could not have the memory for a new key ends the reading, and the pass
// fails as it would after a failed read.
void CountTransfers(const ShortString<255>& transferLogName) {
  PhaseStatus status;
  TextReader log;
  DosFile uploads;
  DosFile downloads;
  status.Check(log.Open(transferLogName.view(), DosFile::Links::kOwnersOnly));
  status.Check(uploads.Create(kUploadScratchName));
  status.Check(downloads.Create(kDownloadScratchName));

  UserTallyTable& users = AnalysisState.userTallies;
  FileTallyTable& files = AnalysisState.fileTallies;
  users.Clear();  // both tallies are counted from this reading alone
  files.Clear();
  TallyBatch<UserKey, UpsertUserTally> userBatch(&users);
  TallyBatch<FileKey, UpsertFileTally> fileBatch(&files);
  if (status.ok()) {
    status.Check(log.ForEachLine([&](std::string_view text) {
      TransferFields fields;
      if (!TakeFieldsOfReadLine(text, &fields) || fields.IsSysop()) return true;
      uint8_t kind = fields.kind();
      CountTransfer(kind, &AnalysisState.downloads, &AnalysisState.uploads);
      userBatch.Add(fields);
      if (kind == kDownloadKind) fileBatch.Add(fields);
      return users.ok() && files.ok();
    }));
  }
  userBatch.Run();
  fileBatch.Run();
  status.Check(users.ok() && files.ok());

  status.Check(log.Close());
  WriteUserScratchFiles(users, &uploads, &downloads, &status);
  if (!status.ok()) FatalError(kFailure);
}

}  // namespace

void UpsertUserTally(const TransferFields& fields, uint64_t hash, UserTallyTable* tally) {
  RecordBytes* record = tally->Upsert(fields, hash);
  if (record == nullptr) return;  // no memory: the pass fails
  uint8_t kind = fields.kind();
  if (kind == kDownloadKind) CountOneInRecord(record, kDownloadsOffset);
  if (kind == kUploadKind) CountOneInRecord(record, kUploadsOffset);
}

// Memory that the library cannot have for the pass (the reader's buffer)
// fails it like memory the tallies cannot have.
void TallyUserTransfers(const ShortString<255>& transferLogName) {
  WriteLine("Sorting log-file information ....");
  // Before the first scratch file is made: a second run waits here.
  if (!LockBoard(SayAnotherRunIsAtWork)) FatalError(kFailure);
  RemoveLeftoverReports();
  try {
    CountTransfers(transferLogName);
  } catch (const std::bad_alloc&) {
    FatalError(kFailure);
  }
}
