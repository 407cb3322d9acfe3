// The reports of a run, written aside and published together.
#include "analyser/report_file.h"

#include <array>

#include "analyser/driver.h"
#include "platform/board_files.h"
#include "platform/file_names.h"

// Results of the writer's calls go into the phase's PhaseStatus instead of being returned, so a
// phase can write a whole report and test once. Close passes the open handle on to the run, and
// PublishReports later syncs and renames through those handles, which RunReports pairs with their
// names.
void ReportFile::Create(const char* reportName, const char* newName, PhaseStatus* status) {
  status->Check(writer_.CreateReplacement(reportName, newName));
}

void ReportFile::WriteLine(std::string_view text, PhaseStatus* status) { status->Check(writer_.WriteLine(text)); }

void ReportFile::Close(DosFile* held, PhaseStatus* status) { status->Check(writer_.CloseKeeping(held)); }

namespace {

struct Published {
  DosFile* file;  // the new report, held open from its phase on
  const char* newName;
  const char* reportName;
};

// The order here is the order of the renames: if the download report's rename fails, the upload
// report is already replaced and the files report is not tried.
std::array<Published, 3> RunReports() {
  HeldFiles& held = AnalysisState.held;
  return {{
      {&held.uploadReport, kUploadReportNewName, kUploadReportName},
      {&held.downloadReport, kDownloadReportNewName, kDownloadReportName},
      {&held.filesReport, kFilesReportNewName, kFilesReportName},
  }};
}

}  // namespace

void RemoveLeftoverReports() {
  for (const Published& report : RunReports()) RemoveEntryQuietly(report.newName);
}

bool PublishReports() {
  const std::array<Published, 3> reports = RunReports();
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
