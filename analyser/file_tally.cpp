// Downloads per file: the upsert that the reading of the transfer log calls
// for each download, and the scratch file the file statistics sort.
#include "analyser/file_tally.h"

#include "analyser/driver.h"
#include "platform/board_files.h"
#include "platform/dos_file.h"
#include "platform/phase_status.h"

// The record takes the whole head of the line: its key is the line's own,
// so all but the count is the latest line's.
void UpsertFileTally(const TransferFields& fields, uint64_t hash, FileTallyTable* tally) {
  RecordBytes* record = tally->Upsert(fields, hash);
  if (record != nullptr) CountOneInRecord(record, kDownloadsOffset);
}

// The file gets the records as far as the log was read; the run keeps its
// handle, and the tally, for the report.
void TallyFileDownloads() {
  PhaseStatus status;
  DosFile scratch;
  status.Check(scratch.Create(kFileScratchName));
  DosFile* files[] = {&scratch};
  if (status.ok()) status.Check(AnalysisState.fileTallies.WriteTo(files));
  AnalysisState.held.fileScratch = std::move(scratch);
  if (!status.ok()) FatalError("Could not create temporary file !");
}
