// The reports of a run, written aside and published together.
#include "analyser/report_file.h"

#include <string>
#include <vector>

#include "common/board_files.h"
#include "common/program_exit.h"
#include "common/publish_journal.h"
#include "platform/file_names.h"
#include "platform/replace_set.h"
#include "platform/uncut_step.h"

// The board's fixed names have their temporary names of their own.
std::string NewNameOf(const std::string& place) { return place + ".NEW"; }

// Results of the writer's calls go into the phase's PhaseStatus instead of being returned, so a
// phase can write a whole report and test once. Close passes the open handle on to the run, and
// PublishReports later syncs and renames through those handles, which RunReports pairs with their
// names.
void ReportFile::Create(const char* reportName, const char* newName, PhaseStatus* status) {
  status->Check(writer_.CreateReplacement(reportName, newName));
}

void ReportFile::WriteLine(std::string_view text, PhaseStatus* status) {
  status->Check(writer_.WriteLine(text));
  if (copy_ != nullptr) copy_->lines.emplace_back(text);
}

void ReportFile::HandOver(DosFile* held, PhaseStatus* status) { status->Check(writer_.HandOver(held)); }

namespace {

// The set of a run: the three reports, the callers' report when the run
// has one, and the JSON document and the web page it was asked for.
std::vector<Replacement> ReportSet(NewReports* reports) {
  std::vector<Replacement> set = {{&reports->upload, kUploadReportNewName, kUploadReportName},
                                  {&reports->download, kDownloadReportNewName, kDownloadReportName}};
  if (reports->withCallers) set.push_back({&reports->callers, kCallersReportNewName, kCallersReportName});
  set.push_back({&reports->files, kFilesReportNewName, kFilesReportName});
  if (!reports->jsonName.empty()) set.push_back({&reports->json, NewNameOf(reports->jsonName), reports->jsonName});
  if (!reports->htmlName.empty()) set.push_back({&reports->html, NewNameOf(reports->htmlName), reports->htmlName});
  return set;
}

// The places that go as the set is published: an earlier run's callers'
// report, which must not pass for this run's analysis.
std::vector<std::string> GonePlaces(const NewReports& reports) {
  if (reports.withCallers || !NameExists(kCallersReportName)) return {};
  return {kCallersReportName};
}

// Removes what the set leaves out; false when one stays, which keeps the
// journal, so that the viewer does not take the set for one analysis.
bool RemoveGone(const std::vector<JournalEntry>& journal) {
  bool gone = true;
  for (const JournalEntry& entry : journal) {
    if (entry.newName.empty() && NameExists(entry.dosName)) gone = EraseFile(entry.dosName) && gone;
  }
  return gone;
}

}  // namespace

bool FinishCutPublish() {
  std::vector<JournalEntry> journal;
  if (!ReadPublishJournal(&journal)) return true;
  std::vector<DosFile> waiting(journal.size());
  std::vector<Replacement> set;
  for (size_t i = 0; i < journal.size(); ++i) {
    if (journal[i].newName.empty()) continue;
    // Only the very file the journal names goes into place; a name that
    // now holds another is no part of the set.
    FileId id;
    bool same = waiting[i].OpenExisting(journal[i].newName, DosFile::Access::kRead, DosFile::Links::kFollow,
                                        DosFile::Wait::kNever) &&
                waiting[i].Identity(&id) && id == journal[i].file;
    set.push_back({same ? &waiting[i] : nullptr, journal[i].newName, journal[i].dosName});
  }
  UncutStep uncut;
  if (!ReplaceSet(set) || !RemoveGone(journal)) return false;
  RemovePublishJournal();
  return true;
}

void RemoveLeftoverReports() {
  for (const char* newName :
       {kUploadReportNewName, kDownloadReportNewName, kCallersReportNewName, kFilesReportNewName}) {
    RemoveEntryQuietly(newName);
  }
}

bool PublishReports(NewReports* reports) {
  std::vector<Replacement> set = ReportSet(reports);
  FirstFailure first;
  std::vector<JournalEntry> journal;
  for (Replacement& report : set) {
    FileId id;
    if (!report.file->Sync()) first.Keep();
    if (!report.file->Identity(&id)) first.Keep();
    journal.push_back({id, report.newName, report.dosName});
  }
  if (first.failed()) return first.Result();
  // A place that cannot go stops the set before anything is renamed, as a
  // place that cannot take its new file does.
  for (const std::string& place : GonePlaces(*reports)) {
    if (!MayErase(place)) return false;
    journal.push_back({FileId{}, "", place});
  }
  UncutStep uncut;
  if (!WritePublishJournal(journal)) return false;
  if (ReplaceSet(set)) {
    if (!RemoveGone(journal)) return false;
    RemovePublishJournal();
    return true;
  }
  first.Keep();  // told once the journal is seen to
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
  return first.Result();
}
