// KW_TALLY's start-up as a user meets it: help, banner, the choice of logs
// and the not-found errors, run in a temporary board directory with the
// output captured (so the console writes plain text with CR LF).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/analyser/tally_fixture.h"
#include "tests/support/board_lines.h"
#include "tests/support/test_support.h"

namespace {

const std::string kBanner =
    "Kelpwood FileCensus  ver. 0\xC3\x9F" "03  Free for every Kelpwood sysop\r\n\r\n";

const std::string kHelp =
    "\r\n"
    "KW_TALLY.EXE  SyntaxInfo  Free for every Kelpwood sysop\r\n"
    "\r\n\r\n"
    "KW_TALLY [FilesLogName] [ActivityLogName]\r\n"
    "\r\n"
    "         \"FilesLogName\"    defaults to FILES.LOG\r\n"
    "         \"ActivityLogName\" defaults to ACTIVITY.LOG\r\n"
    "\r\n"
    "Please note : \"FilesLogName\" must NOT be omitted if \"AcivityLogName\"\r\n"
    "              is used as parameter !\r\n"
    "\r\n\r\n\r\n\r\n";

std::string NotFound(const std::string& name) {
  return kBanner + "\r\n\r\nERROR :  File " + name + " not found !\a\r\n\r\n\r\n";
}

using board_lines::Call;
using board_lines::Transfer;
using tally_fixture::kDone;
using tally_fixture::RunTallyIn;

TEST(TallyDriver, HelpSwitchAnywhereShowsHelpAndReadsNothing) {
  const std::vector<std::vector<std::string>> cases = {
      {"/?"}, {"/h?"}, {"FILES.LOG", "/?"}, {"FILES.LOG", "ACTIVITY.LOG", "/H?"}, {"/x/?"}};
  for (const auto& args : cases) {
    TempDir dir;  // no logs at all: a run that read anything would fail
    RunResult r = RunTallyIn(dir, args);
    EXPECT_EQ(r.exitCode, 0) << args[0];
    EXPECT_EQ(r.output, kHelp) << args[0];
    EXPECT_FALSE(PathExists(dir.File("KW_UP.TMP")));
  }
}

TEST(TallyDriver, MissingLogsAreNamedInUpperCase) {
  struct Case { std::vector<std::string> args; std::string named; } cases[] = {
      {{}, "FILES.LOG"},
      {{"files.log"}, "FILES.LOG"},
      {{"my.log", "calls.log"}, "CALLS.LOG"},  // the caller log is tested first
      {{"FILES.LOG", "/x"}, "/X"},             // a switch without "?" is a log name
      {{"?"}, "?"},                            // a question mark without a slash is no help request
      {{"SUBDIR"}, "SUBDIR"},                  // a directory is no file
  };
  for (const Case& c : cases) {
    TempDir dir;
    mkdir(dir.File("SUBDIR").c_str(), 0755);
    RunResult r = RunTallyIn(dir, c.args);
    EXPECT_EQ(r.exitCode, 1) << c.named;
    EXPECT_EQ(r.output, NotFound(c.named)) << c.named;
    EXPECT_FALSE(PathExists(dir.File("KW_UP.TMP"))) << "nothing is written before the names are settled";
  }
}

// A name too long for the 255 characters a name holds is a missing file,
// never the file its first 255 characters name.
TEST(TallyDriver, ALogNameTooLongToHoldIsMissing) {
  TempDir dir;
  std::string cut;
  for (int i = 0; i < 123; ++i) cut += "./";
  cut += "FILES.LOG";
  ASSERT_EQ(cut.size(), 255u);
  WriteFile(dir.File("FILES.LOG"), Transfer('D', "A.ZIP", "BOB"));
  WriteFile(dir.File("FILES.LOG.BAK"), Transfer('D', "B.ZIP", "ANN"));
  for (const std::vector<std::string>& args : {std::vector<std::string>{cut + ".BAK"},
                                               std::vector<std::string>{"FILES.LOG", cut + ".BAK"}}) {
    RunResult r = RunTallyIn(dir, args);
    EXPECT_EQ(r.exitCode, 1);
    std::string line = ("ERROR :  File " + cut + " not found !\a").substr(0, 255);  // an error line holds 255
    EXPECT_EQ(r.output, kBanner + "\r\n\r\n" + line + "\r\n\r\n\r\n") << "the name as far as it could be held";
    EXPECT_FALSE(PathExists(dir.File("KW_UP10.TXT")));
  }
}

TEST(TallyDriver, TwoArgumentsNeedTheCallerLogEvenWhenTheTransferLogExists) {
  TempDir dir;
  WriteFile(dir.File("FILES.LOG"), Transfer('D', "A.ZIP", "BOB"));
  RunResult r = RunTallyIn(dir, {"files.log", "missing.log"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.output, NotFound("MISSING.LOG"));
}

TEST(TallyDriver, FinishedRunShowsBannerAndClosingLine) {
  TempDir dir;
  WriteFile(dir.File("FILES.LOG"), Transfer('U', "A.ZIP", "BOB"));
  RunResult r = RunTallyIn(dir);
  EXPECT_EQ(r.exitCode, 0);
  ASSERT_GE(r.output.size(), kBanner.size() + kDone.size());
  EXPECT_EQ(r.output.substr(0, kBanner.size()), kBanner);
  EXPECT_EQ(r.output.substr(r.output.size() - kDone.size()), kDone);
}

// Whether a run read a caller log shows in the upload report's totals block.
bool ReadCallerLog(const TempDir& dir) {
  return ReadFile(dir.File("KW_UP10.TXT")).find("System activity from file") != std::string::npos;
}

TEST(TallyDriver, ChoiceOfTheCallerLog) {
  struct Case { std::vector<std::string> args; bool activityLogPresent; bool readsCallerLog; std::string named; } cases[] = {
      {{}, true, true, "ACTIVITY.LOG"},
      {{}, false, false, ""},
      {{"FILES.LOG"}, true, true, "ACTIVITY.LOG"},
      {{"FILES.LOG", "CALLS.LOG"}, true, true, "CALLS.LOG"},
      {{"FILES.LOG", "CALLS.LOG", "EXTRA"}, true, false, ""},  // three arguments: no caller log at all
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteFile(dir.File("FILES.LOG"), Transfer('U', "A.ZIP", "BOB"));
    if (c.activityLogPresent) WriteFile(dir.File("ACTIVITY.LOG"), Call("BOB"));
    WriteFile(dir.File("CALLS.LOG"), Call("BOB"));
    RunResult r = RunTallyIn(dir, c.args);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(ReadCallerLog(dir), c.readsCallerLog) << c.args.size() << " " << c.activityLogPresent;
    if (c.readsCallerLog) {
      EXPECT_NE(ReadFile(dir.File("KW_UP10.TXT")).find("\"" + c.named + "\""), std::string::npos);
    }
  }
}

TEST(TallyDriver, LowerCaseLogsOnDiskAreFoundByTheirDosNames) {
  TempDir dir;
  WriteFile(dir.File("files.log"), Transfer('U', "A.ZIP", "BOB"));
  WriteFile(dir.File("Activity.Log"), Call("BOB"));
  RunResult r = RunTallyIn(dir);
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_TRUE(ReadCallerLog(dir));
  EXPECT_NE(ReadFile(dir.File("KW_UP10.TXT")).find("BOB"), std::string::npos);
}

TEST(TallyDriver, ReadOnlyLogIsReadAndReadOnlyReportEndsTheRun) {
  TempDir dir;
  WriteFile(dir.File("FILES.LOG"), Transfer('U', "A.ZIP", "BOB"));
  SetReadOnly(dir.File("FILES.LOG"), true);  // the logs are only read
  WriteFile(dir.File("KW_UP10.TXT"), "old report\r\n");
  SetReadOnly(dir.File("KW_UP10.TXT"), true);
  RunResult r = RunTallyIn(dir);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.output.find("ERROR :  Could not create upload statistics !\a\r\n"), std::string::npos) << r.output;
  EXPECT_EQ(ReadFile(dir.File("KW_UP10.TXT")), "old report\r\n");
}

}  // namespace
