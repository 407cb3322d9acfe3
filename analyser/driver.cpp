// The start-up sequence of KW_TALLY: console, help test, banner, the two
// logs, the run's steps and phases and the closing line; the help screen;
// FatalError.
#include "analyser/driver.h"

#include <new>
#include <string>

#include "analyser/caller_log.h"
#include "analyser/lists_json.h"
#include "analyser/report_file.h"
#include "analyser/support_routines.h"
#include "analyser/tally_options.h"
#include "analyser/top_callers_report.h"
#include "analyser/top_files_report.h"
#include "analyser/top_ten_report.h"
#include "analyser/transfer_tally.h"
#include "analyser/web_page.h"
#include "common/program_exit.h"
#include "console/console.h"
#include "platform/board_lock.h"
#include "platform/clock.h"
#include "platform/command_line.h"
#include "platform/dos_file.h"
#include "platform/file_names.h"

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

// A log that does not exist ends the run, saying why on standard error too.
// A name too long to hold names no file: the cut name might be another
// file's, which must never be read.
void RequireFile(const std::string& given, const ShortString<255>& name) {
  bool fits = given.size() <= static_cast<size_t>(ShortString<255>::kMax);
  if (fits && NameExists(name.view(), DosFile::Links::kOwnersOnly)) return;
  WriteFailureLine("KW_TALLY: " + std::string(name.view()) + ": " +
                 (fits ? LastFailure().reason : std::string("File name too long")));
  FatalError("File " + name + " not found !");
}

// The line on standard error that says why a run failed: the file the
// failure was about and the system's reason, or the phase's own words.
void TellFailure(const PhaseStatus& status) {
  std::string cause = CauseText(status.cause());
  if (cause.empty()) {
    cause = status.message();
    while (!cause.empty() && (cause.back() == '!' || cause.back() == ' ')) cause.pop_back();
  }
  WriteFailureLine("KW_TALLY: " + cause);
}

void SayAnotherRunIsAtWork() { WriteLine("Another run of KW_TALLY is at work in this board; waiting for it ...."); }

// The run's first step, once its first phase has announced itself and
// before any file of the run is made: the board's lock (a second run waits
// here), then what an earlier run left unfinished: a publish cut short, and
// the new reports of a run killed outright.
bool TakeBoard() {
  if (!LockBoard(SayAnotherRunIsAtWork) || !FinishCutPublish()) return false;
  RemoveLeftoverReports();
  return true;
}

[[noreturn]] void WrongOption(const std::string& text) {
  WriteErrorLine("KW_TALLY: " + text);
  ExitProgram(1);
}

// One name a line, in the character set the exclusion names are given in.
void ReadExclusionFile(const std::string& name, ExcludedUsers* excluded) {
  TextReader file;
  if (!file.Open(name, DosFile::Links::kOwnersOnly, DosFile::Wait::kNever)) {
    WrongOption("--exclude-file: " + name + ": " + LastFailureReason());
  }
  file.SetLineLimit(TextReader::kLongestLineLimit);
  bool read = file.ForEachLine([&](std::string_view line) {
    if (line.find_first_not_of(' ') != std::string_view::npos) excluded->Add(line);
    return true;
  });
  if (!file.Close() || !read) WrongOption("--exclude-file: " + name + ": " + LastFailureReason());
}

// A file of the set named on the command line, written whole under its
// temporary name and handed to the run open.
PhaseStatus WriteListsFile(const std::string& name, const std::string& text, const char* failureMessage,
                           DosFile* newFile) {
  PhaseStatus status(failureMessage);
  TextWriter writer;
  status.Check(writer.CreateReplacement(name, NewNameOf(name)));
  status.Check(writer.Write(text));
  status.Check(writer.HandOver(newFile));
  return status;
}

// Memory refused to a phase (a vector, the reader's buffer) is that phase's
// failure, as memory refused to the tallies is.
template <typename Phase>
PhaseStatus WithinMemory(const char* failureMessage, Phase&& phase) {
  try {
    return phase();
  } catch (const std::bad_alloc&) {
    PhaseStatus failed(failureMessage);
    NoteNoMemory();
    failed.Check(false);
    return failed;
  }
}

}  // namespace

void TakeOptions(LogReading* reading, RunRequest* request) {
  std::vector<std::string> arguments = Arguments();
  LocalDate today = Today();
  TallyOptions options;
  std::vector<std::string> dosArguments;
  std::string error;
  if (!ParseTallyOptions(arguments, DayOf(today.year, today.month, today.day), &options, &dosArguments, &error)) {
    WrongOption(error);
  }
  if (dosArguments.size() == arguments.size()) return;  // no option: the command line as it came
  ReplaceArguments(dosArguments);
  if (!options.directory.empty() && !ChangeDirectory(options.directory)) {
    WrongOption("-C: " + options.directory + ": " + LastFailureReason());
  }
  reading->charset = options.charset;
  reading->period = options.period;
  for (const std::string& name : options.excludedNames) reading->excluded.Add(name);
  if (!options.excludeFile.empty()) ReadExclusionFile(options.excludeFile, &reading->excluded);
  request->quiet = options.quiet;
  request->callers = options.callers;
  request->jsonFile = options.jsonFile;
  request->htmlFile = options.htmlFile;
  request->titled = options.titled;
  if (options.titled) {
    // The title as the sysop typed it: UTF-8 where it is valid UTF-8.
    const std::string& title = options.callerLogTitle;
    char decoded[ShortString<255>::kMax];
    request->callerLogTitle = ShortString<255>::Cut(
        IsUtf8Text(title) ? std::string_view(decoded, DecodeUtf8(title, decoded, sizeof decoded)) : title);
  }
}

void ResetAnalysisState(AnalysisRecord* state) {
  state->callerLogName = "";
  state->firstCallStamp = "";
  state->calls = 0;
  state->newUsers = 0;
  state->downloads = 0;
  state->uploads = 0;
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
  LogReading reading;
  RunRequest request;
  TakeOptions(&reading, &request);
  ConsoleStart({.silent = request.quiet});
  // Output goes through the console layer only; there is no video memory
  // to switch away from on this platform.
  SetColour(kLightGrey);
  if (FindSwitch("?") > 0) ShowHelp();
  AnalysisRecord state;
  ResetAnalysisState(&state);
  ClearScreen();
  SetColour(kCyan);
  WriteLine(BannerLine().view());
  SetColour(kLightGrey);
  WriteLine();
  ResolveLogNames(&state);
  PhaseStatus status = RunAnalysis(&state, &reading, request);
  if (!status.ok()) {
    TellFailure(status);
    FatalError(ShortString<255>::Cut(status.message()));
  }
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
void ResolveLogNames(AnalysisRecord* state) {
  int n = ArgumentCount();
  std::string transferArgument = kDefaultTransferLog;
  if (n > 0) {
    transferArgument = Argument(1);
    if (n == 2) {
      std::string callerArgument = Argument(2);
      state->callerLogName = UpperCase(ShortString<255>::Cut(callerArgument));
      RequireFile(callerArgument, state->callerLogName);
    }
  }
  state->transferLogName = UpperCase(ShortString<255>::Cut(transferArgument));
  RequireFile(transferArgument, state->transferLogName);
  if (n < 2 && NameExists(kDefaultCallerLog, DosFile::Links::kOwnersOnly)) state->callerLogName = kDefaultCallerLog;
}

// Each step hands on what the later ones need, and the run frees each
// tally when its last reader is done. The caller log is read once, for the
// users of both top-ten lists, by the first report with entries.
//
// The period's line in every report names the first or last date found
// where a side is open, so a run of a period reads both logs before its
// first report.
PhaseStatus RunAnalysis(AnalysisRecord* state, LogReading* reading, const RunRequest& request) {
  TransferTallies tallies;
  PhaseStatus status = WithinMemory("Could not create temporary files !", [&] {
    return TallyUserTransfers(state->transferLogName, TakeBoard, reading, state, &tallies);
  });
  if (!status.ok()) return status;

  RunLists lists;
  ReportExtras extras{.period = &reading->period,
                      .titled = request.titled,
                      .callerLogTitle = request.callerLogTitle,
                      .lists = request.jsonFile.empty() && request.htmlFile.empty() ? nullptr : &lists};
  NewReports reports;
  CallerLogReading callerLog(state->callerLogName, {}, reading);
  status = WithinMemory("Could not create upload statistics !", [&] {
    if (!state->callerLogName.empty()) {
      callerLog = CallerLogReading(state->callerLogName, TopTenUsers(tallies.users), reading);
      if (request.callers) callerLog.CountEveryCaller();
      if (reading->period.given()) callerLog.Read(state);
    }
    return CreateTopTenReport(kUploadMode, tallies.users, std::move(tallies.uploadScratch), &callerLog, extras,
                              state, &reports.upload);
  });
  if (!status.ok()) return status;
  status = WithinMemory("Could not create download statistics !", [&] {
    return CreateTopTenReport(kDownloadMode, tallies.users, std::move(tallies.downloadScratch), &callerLog, extras,
                              state, &reports.download);
  });
  if (!status.ok()) return status;
  if (request.callers) {
    reports.withCallers = true;
    status = WithinMemory("Could not create caller statistics !", [&] {
      return CreateCallersReport(&callerLog, tallies.users, extras, state, &reports.callers);
    });
    if (!status.ok()) return status;
  }
  tallies.users.Clear();

  status = WithinMemory("Could not create file statistics !",
                        [&] { return CreateFileStatistics(tallies.files, extras, &reports.files); });
  if (!status.ok()) return status;
  tallies.files.Clear();

  // The lists for scripts and for the web, written from the reports' own
  // entries and published with them.
  LocalTime now = Now();
  if (!request.jsonFile.empty()) {
    reports.jsonName = request.jsonFile;
    status = WithinMemory("Could not create the JSON lists !", [&] {
      return WriteListsFile(request.jsonFile, ListsJson(lists, *state, extras, request.callers, now),
                            "Could not create the JSON lists !", &reports.json);
    });
    if (!status.ok()) return status;
  }
  if (!request.htmlFile.empty()) {
    reports.htmlName = request.htmlFile;
    status = WithinMemory("Could not create the web page !", [&] {
      return WriteListsFile(request.htmlFile, WebPage(lists, now), "Could not create the web page !", &reports.html);
    });
    if (!status.ok()) return status;
  }

  // The reports are published only once the last of them is made; a failure
  // to put them in place leaves the previous ones.
  PhaseStatus published("Could not create file statistics !");
  published.Check(PublishReports(&reports));
  return published;
}
