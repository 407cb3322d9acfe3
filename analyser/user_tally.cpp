// The one reading of the transfer log, feeding the user tally and the file
// tally from the same lines, so that both lists count the same log however
// it changes while the run goes on.
#include "analyser/user_tally.h"

#include <cstring>

#include "analyser/driver.h"
#include "analyser/file_tally.h"
#include "analyser/support_routines.h"
#include "console/console.h"
#include "platform/board_files.h"
#include "platform/board_lock.h"
#include "platform/file_names.h"
#include "platform/phase_status.h"
#include "platform/record_file.h"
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

void SayAnotherRunIsAtWork() { WriteLine("Another run of KW_TALLY is at work in this board; waiting for it ...."); }

// New reports that a run killed outright left under their temporary names.
void RemoveLeftoverReports() {
  for (const char* name : {kUploadReportNewName, kDownloadReportNewName, kFilesReportNewName}) {
    RemoveEntryQuietly(name);
  }
}

// Both scratch files get the records as far as the log was read, also after
// a failure, as upserting into each file line by line would have left them;
// the run keeps their handles for the reports.
void WriteUserScratchFiles(const TallyTable& users, RecordFile* uploads, RecordFile* downloads,
                           PhaseStatus* status) {
  status->Check(users.WriteTo(uploads));
  status->Check(uploads->CloseKeeping(&AnalysisState.held.uploadScratch));
  status->Check(users.WriteTo(downloads));
  status->Check(downloads->CloseKeeping(&AnalysisState.held.downloadScratch));
}

}  // namespace

void UpsertUserTally(const TransferFields& fields, uint32_t hash, TallyTable* tally) {
  RecordBytes* record = tally->Find(fields.userName(), hash);
  if (record != nullptr) {
    std::memcpy(record->data(), fields.head.data(), kUserNameOffset);  // all but the key
  } else {
    record = tally->Append(fields.head);
  }
  CountTransfer(fields.kind(), record);
}

void TallyUserTransfers(const ShortString<255>& transferLogName) {
  WriteLine("Sorting log-file information ....");
  // Before the first scratch file is made: a second run waits here.
  if (!LockBoard(SayAnotherRunIsAtWork)) FatalError("Could not create temporary files !");
  RemoveLeftoverReports();
  PhaseStatus status;
  TextReader log;
  RecordFile uploads;
  RecordFile downloads;
  status.Check(log.Open(transferLogName.view(), DosFile::Links::kOwnersOnly));
  status.Check(uploads.Create(kUploadScratchName));
  status.Check(downloads.Create(kDownloadScratchName));

  TallyTable users(kUserNameOffset);
  AnalysisState.fileTallies.Clear();  // the files are counted from this reading alone
  TallyBatch userBatch(&users, UpsertUserTally);
  TallyBatch fileBatch(&AnalysisState.fileTallies, UpsertFileTally);
  std::string_view text;
  while (!log.AtEnd() && status.ok()) {
    if (!status.Check(log.ReadLineView(&text))) continue;
    TransferFields* fields = userBatch.Fields();
    if (!TakeTransferFields(text, fields) || IsSysop(fields->userName())) continue;
    CountTransfer(fields->kind(), &AnalysisState.downloads, &AnalysisState.uploads);
    if (fields->kind() == kDownloadKind) {
      *fileBatch.Fields() = *fields;
      fileBatch.Add();
    }
    userBatch.Add();
  }
  userBatch.Run();
  fileBatch.Run();

  status.Check(log.Close());
  WriteUserScratchFiles(users, &uploads, &downloads, &status);
  if (!status.ok()) FatalError("Could not create temporary files !");
}
