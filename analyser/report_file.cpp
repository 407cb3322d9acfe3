// The reports of a run, written aside and published together.
#include "analyser/report_file.h"

#include <array>
#include <vector>

#include "platform/board_files.h"
#include "platform/file_names.h"
#include "platform/program_exit.h"
#include "platform/publish_journal.h"
#include "platform/replace_set.h"

void ReportFile::Create(const char* reportName, const char* newName, PhaseStatus* status) {
  status->Check(writer_.CreateReplacement(reportName, newName));
}

void ReportFile::WriteLine(std::string_view text, PhaseStatus* status) { status->Check(writer_.WriteLine(text)); }

void ReportFile::HandOver(DosFile* held, PhaseStatus* status) { status->Check(writer_.HandOver(held)); }

namespace {

constexpr const char* kNewNames[] = {kUploadReportNewName, kDownloadReportNewName, kFilesReportNewName};
constexpr const char* kReportNames[] = {kUploadReportName, kDownloadReportName, kFilesReportName};

std::array<Replacement, 3> ReportSet(NewReports* reports) {
  DosFile* files[] = {&reports->upload, &reports->download, &reports->files};
  std::array<Replacement, 3> set;
  for (size_t i = 0; i < set.size(); ++i) set[i] = {files[i], kNewNames[i], kReportNames[i]};
  return set;
}

}  // namespace

bool FinishCutPublish() {
  std::vector<JournalEntry> journal;
  if (!ReadPublishJournal(&journal)) return true;
  std::vector<DosFile> waiting(journal.size());
  std::vector<Replacement> set;
  for (size_t i = 0; i < journal.size(); ++i) {
    // Only the very file the journal names goes into place; a name that
    // now holds another is no part of the set.
    FileId id;
    bool same = waiting[i].OpenExisting(journal[i].newName, DosFile::Access::kRead, DosFile::Links::kFollow,
                                        DosFile::Wait::kNever) &&
                waiting[i].Identity(&id) && id == journal[i].file;
    set.push_back({same ? &waiting[i] : nullptr, journal[i].newName, journal[i].dosName});
  }
  UncutStep uncut;
  if (!ReplaceSet(set)) return false;
  RemovePublishJournal();
  return true;
}

void RemoveLeftoverReports() {
  for (const char* newName : kNewNames) RemoveEntryQuietly(newName);
}

bool PublishReports(NewReports* reports) {
  std::array<Replacement, 3> set = ReportSet(reports);
  PhaseStatus status;
  std::vector<JournalEntry> journal;
  for (Replacement& report : set) {
    FileId id;
    status.Check(report.file->Sync());
    status.Check(report.file->Identity(&id));
    journal.push_back({id, report.newName, report.dosName});
  }
  if (!status.ok()) return false;
  UncutStep uncut;
  if (!WritePublishJournal(journal)) return false;
  if (ReplaceSet(set)) {
    RemovePublishJournal();
    return true;
  }
  bool nothingRenamed = true;
  for (const Replacement& report : set) nothingRenamed = nothingRenamed && report.file != nullptr;
  if (nothingRenamed) {
    RemovePublishJournal();
  } else {
    // Cut short between two renames: the journal and the reports still
    // waiting stay, for the next run to finish the publish.
    for (const Replacement& report : set) {
      if (report.file != nullptr) KeepFile(report.newName.c_str());
    }
  }
  return false;
}
