// ReportFile: one report of a run, written under its temporary name, every
// line's result given to the phase's status; and the run's steps around the
// reports: before the run makes a file, a publish an earlier run left cut
// short is finished and the new reports a killed run left are removed; after
// the last phase the new reports replace the previous ones as one set, so
// that a reader sees the whole new set or the whole previous one. New
// reports that never got there are removed however the run ends
// (platform/program_exit.h).
#ifndef KW_ANALYSER_REPORT_FILE_H_
#define KW_ANALYSER_REPORT_FILE_H_

#include <string_view>

#include <string>

#include "analyser/run_lists.h"
#include "common/phase_status.h"
#include "common/text_file.h"
#include "platform/dos_file.h"

class ReportFile {
 public:
  // Creates the new version of the report under its temporary name. A
  // directory or a read-only file under the report's own name fails, as it
  // would fail to be emptied.
  void Create(const char* reportName, const char* newName, PhaseStatus* status);
  // Keeps every line written from here on in the copy too (null: none).
  void CopyInto(ReportCopy* copy) {
    copy_ = copy;
    if (copy_ != nullptr) copy_->made = true;
  }
  void WriteLine(std::string_view text, PhaseStatus* status);
  void WriteEmptyLine(PhaseStatus* status) { WriteLine({}, status); }
  // Writes what is buffered and hands the new report, open, to the run,
  // which keeps it until it is published.
  void HandOver(DosFile* held, PhaseStatus* status);

 private:
  TextWriter writer_;
  ReportCopy* copy_ = nullptr;
};

// The new reports of a run, held open from the phase that writes each until
// they are published; a run without the callers' report removes an earlier
// one as it publishes, so that it never passes for the new analysis.
struct NewReports {
  DosFile upload;    // KW_UP10.NEW
  DosFile download;  // KW_DN10.NEW
  DosFile files;     // KW_DNFIL.NEW
  bool withCallers = false;
  DosFile callers;   // KW_CALL10.NEW
  std::string jsonName;  // --json: the place, beside which its new version waits
  DosFile json;
  std::string htmlName;  // --html
  DosFile html;
};

// The temporary name a file of the set named on the command line is
// written under, beside its place.
std::string NewNameOf(const std::string& place);

// Finishes the publish that the journal of an earlier run lists: the new
// reports still waiting under their temporary names go into their places.
// True when there was none, or it is finished now.
[[nodiscard]] bool FinishCutPublish();

// Removes the new reports that a run killed outright left under their
// temporary names.
void RemoveLeftoverReports();

// Makes the new reports durable, writes the journal of the publish, renames
// each over the report it replaces, and removes the journal; signals wait
// until it is over. False when the set could not be published: then the
// previous set is in place, unless a rename failed after the first one
// succeeded, in which case the journal and the waiting reports stay for the
// next run to finish the publish.
[[nodiscard]] bool PublishReports(NewReports* reports);

#endif  // KW_ANALYSER_REPORT_FILE_H_
