// The reports of a run, written aside and published together.
#include "analyser/report_file.h"

#include "analyser/driver.h"
#include "platform/board_files.h"

void ReportFile::Create(const char* reportName, const char* newName, PhaseStatus* status) {
  status->Check(writer_.CreateReplacement(reportName, newName));
}

void ReportFile::WriteLine(std::string_view text, PhaseStatus* status) { status->Check(writer_.WriteLine(text)); }

void ReportFile::Close(DosFile* held, PhaseStatus* status) { status->Check(writer_.CloseKeeping(held)); }

bool PublishReports() {
  struct Published {
    DosFile* file;
    const char* newName;
    const char* reportName;
  };
  HeldFiles& held = AnalysisState.held;
  const Published reports[] = {
      {&held.uploadReport, kUploadReportNewName, kUploadReportName},
      {&held.downloadReport, kDownloadReportNewName, kDownloadReportName},
      {&held.filesReport, kFilesReportNewName, kFilesReportName},
  };
  PhaseStatus status;
  for (const Published& report : reports) status.Check(report.file->Sync());
  for (const Published& report : reports) {
    if (status.ok()) status.Check(report.file->ReplaceOriginal(report.newName, report.reportName));
  }
  for (const Published& report : reports) {
    IgnoreResult(report.file->Close());  // synced and in place: a failed close loses nothing
  }
  return status.ok();
}
