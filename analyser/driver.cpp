// The start-up sequence of KW_TALLY: console, help test, banner, the two
// logs, the phases and the closing line; the help screen; FatalError.
#include "analyser/driver.h"

#include "analyser/support_routines.h"
#include "analyser/top_files_report.h"
#include "analyser/top_ten_report.h"
#include "analyser/user_tally.h"
#include "console/console.h"
#include "platform/command_line.h"
#include "platform/file_names.h"
#include "platform/program_exit.h"

AnalysisRecord AnalysisState;

namespace {

constexpr char kMakersNotice[] = "Free for every Kelpwood sysop";
constexpr char kDefaultTransferLog[] = "FILES.LOG";
constexpr char kDefaultCallerLog[] = "ACTIVITY.LOG";

// "Kelpwood FileCensus  ver. 0", the byte 0xE1 (a beta on the DOS screen),
// "03", two blanks and the maker's notice.
ShortString<255> BannerLine() {
  ShortString<255> line = "Kelpwood FileCensus  ver. 0";
  line += '\xE1';
  line += "03  ";
  line += kMakersNotice;
  return line;
}

// A log that does not exist ends the run. A name too long to hold names no
// file: the cut name might be another file's, which must never be read.
void RequireFile(const std::string& given, const ShortString<255>& name) {
  bool fits = given.size() <= static_cast<size_t>(ShortString<255>::kMax);
  if (!fits || !NameExists(name.view(), DosFile::Links::kOwnersOnly)) FatalError("File " + name + " not found !");
}

}  // namespace

void ResetAnalysisState() {
  AnalysisState.callerLogName = "";
  AnalysisState.firstCallStamp = "";
  AnalysisState.calls = 0;
  AnalysisState.newUsers = 0;
  AnalysisState.downloads = 0;
  AnalysisState.uploads = 0;
  AnalysisState.callerLog = CallerLogCounts();
}

// FatalError removes none of the scratch files, which stay for inspection;
// the new reports under their temporary names go as the program ends, so
// the previous reports stay as they were.
void FatalError(const ShortString<255>& text) {
  WriteLine();
  WriteLine();
  SetColour(kWhite);
  ShortString<255> line = "ERROR :  " + text;
  line += '\a';
  WriteLine(line.view());
  SetColour(kLightGrey);
  WriteLine();
  WriteLine();
  ExitProgram(1);
}

int RunTally() {
  ConsoleStart();
  // Output goes through the console layer only; there is no video memory
  // to switch away from on this platform.
  SetColour(kLightGrey);
  if (FindSwitch("?") > 0) ShowHelp();
  ResetAnalysisState();
  ClearScreen();
  SetColour(kCyan);
  WriteLine(BannerLine().view());
  SetColour(kLightGrey);
  WriteLine();
  ResolveLogNames(AnalysisState);
  RunAnalysis(AnalysisState.transferLogName);
  WriteLine();
  WriteLine("DONE !, please use KW_VIEW.EXE to view results.");
  WriteLine();
  WriteLine();
  return 0;
}

// The texts are the board's own, including the spelling "AcivityLogName"
// in the note line.
void ShowHelp() {
  SetColour(kLightGrey);
  ClearScreen();
  WriteLine();
  SetColour(kYellow);
  WriteLine((ShortString<255>("KW_TALLY.EXE  SyntaxInfo  ") + kMakersNotice).view());
  WriteLine();
  WriteLine();
  SetColour(kCyan);
  WriteLine("KW_TALLY [FilesLogName] [ActivityLogName]");
  WriteLine();
  WriteLine("         \"FilesLogName\"    defaults to FILES.LOG");
  WriteLine("         \"ActivityLogName\" defaults to ACTIVITY.LOG");
  WriteLine();
  WriteLine("Please note : \"FilesLogName\" must NOT be omitted if \"AcivityLogName\"");
  WriteLine("              is used as parameter !");
  SetColour(kLightGrey);
  for (int i = 0; i < 4; ++i) WriteLine();
  ExitProgram(0);
}

// With two arguments the caller log is tested first; with three or more
// only the first is used and no caller log is read at all.
void ResolveLogNames(AnalysisRecord& state) {
  int n = ArgumentCount();
  std::string transferArgument = kDefaultTransferLog;
  if (n > 0) {
    transferArgument = Argument(1);
    if (n == 2) {
      std::string callerArgument = Argument(2);
      state.callerLogName = UpperCase(ShortString<255>::Cut(callerArgument));
      RequireFile(callerArgument, state.callerLogName);
    }
  }
  state.transferLogName = UpperCase(ShortString<255>::Cut(transferArgument));
  RequireFile(transferArgument, state.transferLogName);
  if (n < 2 && NameExists(kDefaultCallerLog, DosFile::Links::kOwnersOnly)) state.callerLogName = kDefaultCallerLog;
}

// The caller-log scan runs inside the two top-ten reports.
void RunAnalysis(const ShortString<255>& transferLogName) {
  TallyUserTransfers(transferLogName);
  CreateTopTenReport(kUploadMode);
  CreateTopTenReport(kDownloadMode);
  CreateFileStatistics();
}
