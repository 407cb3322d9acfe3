// CheckReports: the viewer refuses to start unless the analyser's three
// reports are present, and learns when the analysis was made.
#include "viewer/check_reports.h"

#include "console/console.h"
#include "platform/dos_file.h"
#include "platform/file_names.h"
#include "platform/file_time.h"
#include "platform/phase_status.h"
#include "platform/program_exit.h"
#include "platform/board_files.h"
#include "viewer/stamp_text.h"

namespace {

// The upload report is looked up first: its time is the analysis time.
constexpr const char* kReportsInCheckOrder[] = {kUploadReportName, kDownloadReportName,
                                                kFilesReportName};

bool AllReportsExist() {
  for (const char* name : kReportsInCheckOrder) {
    if (!NameExists(name)) return false;  // the names after it are not looked up
  }
  return true;
}

// The upload report's read-only attribute (its owner's write bit) fails the
// check, as DOS refuses such a file to a program that opens it for writing.
// The file itself is opened for reading only, so a report that the user may
// read but not write (one that root's nightly run made) is shown. Nothing is
// read from it; only its time is taken.
bool TakeAnalysisStamp(AnalysisStamp* stamp) {
  if (IsReadOnly(kUploadReportName)) return false;
  DosFile file;
  // Not waiting: a FIFO in its place must not hold the viewer up.
  if (!file.OpenExisting(kUploadReportName, DosFile::Access::kRead, DosFile::Links::kFollow, DosFile::Wait::kNever)) return false;
  // Should the query fail, the stamp shows DOS's zero file time (1980,
  // month and day 0) rather than a year the field cannot show.
  FileTime time{.year = 1980};
  IgnoreResult(file.ModificationTime(&time));  // its result is not tested
  *stamp = AnalysisStamp::Cut(StampText(time).view());  // the seconds do not fit and are dropped
  return file.Close();
}

[[noreturn]] void MissingReports() {
  // In the colours the console had at start, from where the cursor stands.
  WriteLineEnd();
  WriteLine("ERROR :  File(s) missing, please run KW_TALLY.EXE !");
  WriteLineEnd();
  WriteLineEnd();
  ConsoleFlush();
  ExitProgram(1);
}

}  // namespace

AnalysisStamp CheckReports() {
  AnalysisStamp stamp;
  bool ok = AllReportsExist();
  if (ok) ok = TakeAnalysisStamp(&stamp);
  if (!ok) MissingReports();
  return stamp;
}
