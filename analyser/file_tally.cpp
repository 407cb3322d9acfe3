// Downloads per file: the upsert that the reading of the transfer log calls
// for each download, and the scratch file the file statistics sort.
#include "analyser/file_tally.h"

#include <cstring>

#include "analyser/driver.h"
#include "platform/board_files.h"
#include "platform/phase_status.h"
#include "platform/record_file.h"

void UpsertFileTally(const TransferFields& fields, uint32_t hash, TallyTable* tally) {
  RecordBytes* record = tally->Find(fields.fileName(), hash);
  if (record != nullptr) {
    // All but the key: date, time and kind before it, the user behind it.
    std::memcpy(record->data(), fields.head.data(), kFileNameOffset);
    std::memcpy(record->data() + kUserNameOffset, fields.head.data() + kUserNameOffset,
                kSharedHeadSize - kUserNameOffset);
  } else {
    record = tally->Append(fields.head);
  }
  CountOneInRecord(record, kDownloadsOffset);
}

// The file gets the records as far as the log was read; the run keeps its
// handle for the report.
void TallyFileDownloads() {
  PhaseStatus status;
  RecordFile scratch;
  status.Check(scratch.Create(kFileScratchName));
  status.Check(AnalysisState.fileTallies.WriteTo(&scratch));
  status.Check(scratch.CloseKeeping(&AnalysisState.held.fileScratch));
  AnalysisState.fileTallies.Clear();
  if (!status.ok()) FatalError("Could not create temporary file !");
}
