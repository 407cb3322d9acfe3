// CheckReports: the viewer refuses to start unless the analyser's three
// reports are present, and learns when the analysis was made; StampText
// turns the file time into the text the menu shows.
#include "viewer/check_reports.h"

#include <charconv>
#include <string>
#include <string_view>

#include "common/board_files.h"
#include "common/failure_cause.h"
#include "common/file_time.h"
#include "common/phase_status.h"
#include "common/program_exit.h"
#include "common/publish_journal.h"
#include "console/console.h"
#include "platform/clock.h"
#include "platform/dos_file.h"
#include "platform/file_names.h"

namespace {

// The upload report is looked up first: its time is the analysis time.
constexpr const char* kReportsInCheckOrder[] = {kUploadReportName, kDownloadReportName,
                                                kFilesReportName};

// How long a publish under way (a few milliseconds) is waited for.
constexpr int kPublishWaitMs = 1000;
constexpr int kPublishPollMs = 50;

// The reports in place are one analysis: no run is putting a new set in
// place, nor left one half in place when it died, which stays so until the
// next run finishes it.
bool SetIsWhole() {
  for (int waited = 0; PublishUnfinished(); waited += kPublishPollMs) {
    if (waited >= kPublishWaitMs) {
      NoteFailure(kPublishJournalName, "the reports are not one set: a run of KW_TALLY was cut short putting them in place");
      return false;
    }
    ConsoleCheckBreak();
    PauseMilliseconds(kPublishPollMs);
  }
  return true;
}

// A report another account's link stands for, or one that is a device,
// counts as missing (see ShowReport).
bool AllReportsExist() {
  for (const char* name : kReportsInCheckOrder) {
    if (!NameExists(name, DosFile::Links::kOwnersOnlyNoDevices)) return false;  // the names after it are not looked up
  }
  return true;
}

// The upload report's read-only attribute (its owner's write bit) fails the
// check, as DOS refuses such a file to a program that opens it for writing.
// The file itself is opened for reading only, so a report that the user may
// read but not write (one that root's nightly run made) is shown. Nothing is
// read from it; only its time is taken.
bool TakeAnalysisStamp(AnalysisStamp* stamp) {
  if (IsReadOnly(kUploadReportName)) {
    NoteFailure(kUploadReportName, "read-only, as the viewer may not have it");
    return false;
  }
  DosFile file;
  // Not waiting: a FIFO in its place must not hold the viewer up.
  if (!file.OpenExisting(kUploadReportName, DosFile::Access::kRead, DosFile::Links::kOwnersOnlyNoDevices,
                         DosFile::Wait::kNever)) {
    return false;
  }
  // Should the query fail, the stamp shows DOS's zero file time (1980,
  // month and day 0) rather than a year the field cannot show.
  FileTime time{.year = 1980};
  IgnoreResult(file.ModificationTime(&time));  // its result is not tested
  *stamp = AnalysisStamp::Cut(StampText(time).view());  // the seconds do not fit and are dropped
  return file.Close();
}

// Which report, and why, go to standard error as well.
[[noreturn]] void MissingReports() {
  std::string cause = CauseText(LastFailure());
  WriteFailureLine("KW_VIEW: " + (cause.empty() ? std::string("the reports could not be checked") : cause));
  // In the colours the console had at start, from where the cursor stands.
  WriteLineEnd();
  WriteLine("ERROR :  File(s) missing, please run KW_TALLY.EXE !");
  WriteLineEnd();
  WriteLineEnd();
  ConsoleFlush();
  ExitProgram(1);
}

}  // namespace

bool CallersReportIsThere() { return NameExists(kCallersReportName, DosFile::Links::kOwnersOnlyNoDevices); }

AnalysisStamp CheckReports() {
  AnalysisStamp stamp;
  bool ok = SetIsWhole() && AllReportsExist();
  if (ok) ok = TakeAnalysisStamp(&stamp);
  if (!ok) MissingReports();
  return stamp;
}

namespace {

// A value as decimal text of at most two characters (a longer text keeps its
// first two), with a "0" in front when it has only one.
void AppendTwoDigitField(int value, ShortString<18>* text) {
  char digits[16];
  char* end = std::to_chars(digits + 1, digits + sizeof digits, value).ptr;
  char* start = digits + 1;
  if (end - start < 2) *--start = '0';
  *text += std::string_view(start, 2);
}

// The year is counted from 1900, which gives two digits for 1980 to 1999.
// Outside that century the count has three digits or a sign; we show the
// year's last two digits instead, so a report written in 2026 reads "26" and
// one dated 1899 (a file system may keep such times) reads "99", as a sysop
// would write the year by hand.
int YearField(int year) {
  int lastTwo = year % 100;  // negative for a year before 1 (or a stray value)
  return lastTwo < 0 ? -lastTwo : lastTwo;
}

}  // namespace

ShortString<18> StampText(const FileTime& time) {
  ShortString<18> text;
  AppendTwoDigitField(time.day, &text);
  text += '/';
  AppendTwoDigitField(time.month, &text);
  text += '/';
  AppendTwoDigitField(YearField(time.year), &text);
  text += "  ";
  AppendTwoDigitField(time.hour, &text);
  text += ':';
  AppendTwoDigitField(time.minute, &text);
  text += ':';
  AppendTwoDigitField(time.second, &text);
  return text;
}
