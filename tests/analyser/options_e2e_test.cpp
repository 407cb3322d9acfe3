// KW_TALLY's options against runs on logs prepared by hand: a period's
// reports are those of the logs cut to the period's lines, with the period
// named in a last line; a user left out is the sysop; UTF-8 logs give the
// reports of the same logs in code page 865; -C runs in another board. A
// wrong option says so in one line on standard error and touches nothing.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/board_lines.h"
#include "tests/support/test_support.h"

namespace {

using board_lines::Call;
using board_lines::Transfer;

struct Dated {
  std::string date;  // YYMMDD as the logs write it
  char type;
  std::string file;
  std::string user;
};

// Lines over a century's turn and a month's end; the days are written out,
// so that the cut below needs no calendar of its own.
const std::vector<Dated> kDays = {
    {"991230", 'U', "OLD.ZIP", "ANN"}, {"991231", 'D', "OLD.ZIP", "BOB"},   {"000101", 'D', "NEW.ZIP", "ANN"},
    {"000102", 'U', "NEW.ZIP", "CAROL"}, {"000229", 'D', "LEAP.ZIP", "BOB"}, {"260131", 'D', "JAN.ZIP", "DAVE"},
    {"260201", 'U', "FEB.ZIP", "DAVE"},  {"260201", 'D', "FEB.ZIP", "ANN"},  {"260228", 'D', "FEB.ZIP", "BOB"},
    {"260301", 'D', "MAR.ZIP", "ANN"},   {"260399", 'D', "BAD.ZIP", "ANN"},  {"      ", 'D', "NONE.ZIP", "ANN"},
};

std::string TransferLog(const std::vector<Dated>& days) {
  std::string log;
  for (const Dated& d : days) log += Transfer(d.type, d.file, d.user, d.date + " 0905");
  return log;
}

std::string CallerLog(const std::vector<Dated>& days) {
  std::string log;
  for (const Dated& d : days) log += Call(d.user, d.type == 'U' ? '*' : ' ', d.date + " 1200");
  return log;
}

std::vector<Dated> Only(const std::vector<std::string>& dates) {
  std::vector<Dated> kept;
  for (const Dated& d : kDays) {
    if (std::find(dates.begin(), dates.end(), d.date) != dates.end()) kept.push_back(d);
  }
  return kept;
}

ReportSet RunOn(const std::string& transferLog, const std::string& callerLog,
                                         const std::vector<std::string>& args = {}) {
  TempDir dir;
  WriteFile(dir.File("FILES.LOG"), transferLog);
  WriteFile(dir.File("ACTIVITY.LOG"), callerLog);
  RunResult run = RunProgram(KW_TALLY_PATH, args, dir.path());
  EXPECT_EQ(run.exitCode, 0) << run.output;
  return ReportsIn(dir);
}

TEST(TallyOptions, APeriodGivesTheReportsOfTheLogsCutToIt) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> kept;
    std::string periodLine;
  } cases[] = {
      {{"--since=991231", "--until=000101"}, {"991231", "000101"}, "Period: 31/12/99 - 01/01/00"},
      {{"--month=0001"}, {"000101", "000102"}, "Period: 01/01/00 - 31/01/00"},
      {{"--month=0002"}, {"000229"}, "Period: 01/02/00 - 29/02/00"},
      {{"--since", "260131", "--until", "260201"}, {"260131", "260201"}, "Period: 31/01/26 - 01/02/26"},
      {{"--days=2", "--until=260301"}, {"260228", "260301"}, "Period: 28/02/26 - 01/03/26"},
      {{"--since=260201"}, {"260201", "260228", "260301"}, "Period: 01/02/26 - 01/03/26"},
      {{"--until=991231"}, {"991230", "991231"}, "Period: 30/12/99 - 31/12/99"},
      {{"--month=2612"}, {}, "Period: 01/12/26 - 31/12/26"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.periodLine);
    ReportSet cut = RunOn(TransferLog(Only(c.kept)), CallerLog(Only(c.kept)));
    for (std::string* report : {&cut.uploads, &cut.downloads, &cut.files}) *report += c.periodLine + "\r\n";
    EXPECT_EQ(RunOn(TransferLog(kDays), CallerLog(kDays), c.args), cut);
  }
}

// Every user left out is given as the sysop in the logs run without options.
TEST(TallyOptions, UsersLeftOutAreTreatedAsTheSysop) {
  const std::vector<Dated> board = {
      {"260101", 'U', "A.ZIP", "ANN"},  {"260101", 'D', "A.ZIP", "bob"},      {"260101", 'D', "B.ZIP", "BOB"},
      {"260101", 'D', "B.ZIP", "CAROL"}, {"260101", 'U', "C.ZIP", "BJ\x9BRN"}, {"260101", 'D', "C.ZIP", "DAVE"},
      {"260101", 'D', "C.ZIP", "ANN"}};
  std::vector<Dated> asSysop = board;
  for (Dated& d : asSysop) {
    if (d.user == "bob" || d.user == "BOB" || d.user == "BJ\x9BRN" || d.user == "DAVE") d.user = "SYSOP";
  }
  TempDir dir;
  WriteFile(dir.File("FILES.LOG"), TransferLog(board));
  WriteFile(dir.File("ACTIVITY.LOG"), CallerLog(board) + Call("Dave   ", '*'));
  WriteFile(dir.File("LEFTOUT.TXT"), "bjørn\r\n\r\ndave  \r\n");  // UTF-8, as an editor writes it
  RunResult run = RunProgram(KW_TALLY_PATH, {"--exclude=Bob", "--exclude-file=LEFTOUT.TXT"}, dir.path());
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(ReportsIn(dir), RunOn(TransferLog(asSysop), CallerLog(asSysop) + Call("SYSOP", '*')));
}

// A UTF-8 name of Nordic letters is one user in both letter cases, and the
// 255- and 25-character cuts count characters, not bytes.
TEST(TallyOptions, Utf8LogsGiveTheReportsOfTheSameLogsInCodePage865) {
  // The file name's column holds 12 characters, one of them two bytes long.
  const std::string utf8 = "260101 0905 U   ÅRET.ZIP     Bjørn Åsen\r\n" + Transfer('D', "A.ZIP", "BJØRN ÅSEN") +
                           Transfer('D', "A.ZIP", "bjørn åsen") +
                           Transfer('D', "A.ZIP", "ææææææææææææææææææææææææææææ") + Transfer('D', "A.ZIP", "Ann €uro") +
                           Transfer('D', "A.ZIP", std::string(240, ' ') + "øøøøøøøøøøøøøøøøøø");
  const std::string cp865 = "260101 0905 U   \x8FRET.ZIP     Bj\x9Brn \x8Fsen\r\n" +
                            Transfer('D', "A.ZIP", "BJ\x9DRN \x8FSEN") + Transfer('D', "A.ZIP", "bj\x9Brn \x86sen") +
                            Transfer('D', "A.ZIP", std::string(28, '\x91')) + Transfer('D', "A.ZIP", "Ann ?uro") +
                            Transfer('D', "A.ZIP", std::string(240, ' ') + std::string(18, '\x9B'));
  const std::string calls865 = Call("bj\x9Brn \x86sen") + Call("BJ\x9DRN \x8FSEN");
  const std::string callsUtf8 = Call("bjørn åsen") + Call("BJØRN ÅSEN");
  ReportSet expected = RunOn(cp865, calls865);
  EXPECT_NE(expected.uploads.find("[1]   BJ\x9DRN \x8FSEN...............          1               2"
                                          "             2"),
            std::string::npos)
      << expected.uploads;
  EXPECT_EQ(RunOn(utf8, callsUtf8, {"--log-charset=utf-8"}), expected);
  // Both kinds of line in one log.
  auto firstLine = [](const std::string& log) { return log.substr(0, log.find("\r\n") + 2); };
  auto rest = [](const std::string& log) { return log.substr(log.find("\r\n") + 2); };
  EXPECT_EQ(RunOn(firstLine(utf8) + rest(cp865), firstLine(callsUtf8) + rest(calls865), {"--log-charset=auto"}),
            expected);
}

TEST(TallyOptions, DashCRunsInTheBoardItNames) {
  TempDir board;
  TempDir elsewhere;
  WriteFile(board.File("FILES.LOG"), TransferLog(kDays));
  RunResult run = RunProgram(KW_TALLY_PATH, {"-C", board.path()}, elsewhere.path());
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(ReportsIn(board), RunOn(TransferLog(kDays), ""));
  EXPECT_TRUE(std::filesystem::is_empty(elsewhere.path()));
  RunResult view = RunProgram(KW_VIEW_PATH, {"-C", elsewhere.File("none")}, elsewhere.path());
  EXPECT_EQ(view.exitCode, 1);
  EXPECT_EQ(view.errors, "KW_VIEW: -C: " + elsewhere.File("none") + ": No such file or directory\n");
  EXPECT_EQ(view.output, "");
}

// One line on standard error and exit code 1: nothing written, deleted or
// locked, the earlier reports as they were.
TEST(TallyOptions, AWrongOptionSaysWhyAndTouchesNothing) {
  struct Case {
    std::vector<std::string> args;
    std::string line;
  } cases[] = {
      {{"--since=261399"}, "--since: 261399 is not a date YYMMDD"},
      {{"--until=2601"}, "--until: 2601 is not a date YYMMDD"},
      {{"--month=2613"}, "--month: 2613 is not a month YYMM"},
      {{"--days=0"}, "--days: 0 is not a number of days (1 or more)"},
      {{"--days=-3"}, "--days: -3 is not a number of days (1 or more)"},
      {{"--since=260201", "--until=260101"}, "the period starts after it ends (01/02/26 - 01/01/26)"},
      {{"--month=2601", "--since=260101"}, "--month: not with --since, --until or --days"},
      {{"--log-charset=latin1"}, "--log-charset: latin1 is not cp865, utf-8 or auto"},
      {{"--exclude-file=NONE.TXT"}, "--exclude-file: NONE.TXT: No such file or directory"},
      {{"--frobnicate"}, "--frobnicate: no such option (KW_TALLY --help lists them)"},
      {{"--since"}, "--since: a value is needed"},
      {{"-C", "NOWHERE"}, "-C: NOWHERE: No such file or directory"},
      {{"-C", ""}, "-C: a directory is needed"},
      {{"-C", ".", "-C"}, "-C: a directory is needed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    TempDir dir;
    WriteFile(dir.File("FILES.LOG"), TransferLog(kDays));
    ASSERT_EQ(RunProgram(KW_TALLY_PATH, {}, dir.path()).exitCode, 0);
    const ReportSet before = ReportsIn(dir);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) names.push_back(entry.path().filename());
    RunResult run = RunProgram(KW_TALLY_PATH, c.args, dir.path());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.errors, "KW_TALLY: " + c.line + "\n");
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(ReportsIn(dir), before);
    size_t now = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) ++now;
    EXPECT_EQ(now, names.size()) << "no file made, none deleted";
  }
}

}  // namespace
