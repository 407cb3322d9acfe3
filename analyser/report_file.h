// ReportFile: one report of a run, written under its temporary name, every
// line's result given to the phase's status; and the step that puts the
// three new reports in place of the previous ones once the last phase has
// succeeded, so that a run either publishes a complete new set or leaves the
// previous set untouched. New reports that never got there are removed
// however the run ends (platform/program_exit.h).
#ifndef KW_ANALYSER_REPORT_FILE_H_
#define KW_ANALYSER_REPORT_FILE_H_

#include <string_view>

#include "platform/dos_file.h"
#include "platform/phase_status.h"
#include "platform/text_file.h"

class ReportFile {
 public:
  // Creates the new version of the report under its temporary name. A
  // directory or a read-only file under the report's own name fails, as it
  // would fail to be emptied.
  void Create(const char* reportName, const char* newName, PhaseStatus* status);
  void WriteLine(std::string_view text, PhaseStatus* status);
  void WriteEmptyLine(PhaseStatus* status) { WriteLine({}, status); }
  // Writes what is buffered and hands the new report to the run, which keeps
  // it open until it is published.
  void Close(DosFile* held, PhaseStatus* status);

 private:
  TextWriter writer_;
};

// Removes the new reports that a run killed outright left under their
// temporary names.
void RemoveLeftoverReports();

// Makes the three new reports durable, then renames each over the report it
// replaces. False when any of it fails: a failed sync publishes none, a
// failed rename (the disk has failed already) those renamed before it.
[[nodiscard]] bool PublishReports();

#endif  // KW_ANALYSER_REPORT_FILE_H_
