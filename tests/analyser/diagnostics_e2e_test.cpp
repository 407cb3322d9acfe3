// What a nightly run tells: every failure also gives one line on standard
// error naming the file and the system's reason, and -q leaves the console
// out, so that a cron job mails exactly the failures.
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/analyser/tally_fixture.h"
#include "tests/support/board_lines.h"
#include "tests/support/test_support.h"

namespace {

using board_lines::Transfer;
using tally_fixture::TallyIn;

std::string Log() {
  std::string log;
  for (int i = 0; i < 40; ++i) log += Transfer(i % 3 ? 'D' : 'U', "F" + std::to_string(i % 7) + ".ZIP", "U" + std::to_string(i % 5));
  return log;
}

RunResult Tally(const TempDir& dir, const std::vector<std::string>& args = {}, uid_t user = 0) {
  Launch launch = TallyIn(dir);
  launch.args = args;
  launch.user = user;
  return RunProgramWith(launch);
}

TEST(TallyDiagnostics, EveryFailureNamesItsFileAndTheReason) {
  struct Case {
    const char* what;
    void (*make)(const TempDir&);
    std::string line;
  } cases[] = {
      {"no transfer log", [](const TempDir& dir) { std::filesystem::remove(dir.File("FILES.LOG")); },
       "KW_TALLY: FILES.LOG: No such file or directory"},
      {"a directory as the transfer log",
       [](const TempDir& dir) {
         std::filesystem::remove(dir.File("FILES.LOG"));
         std::filesystem::create_directory(dir.File("FILES.LOG"));
       },
       "KW_TALLY: FILES.LOG: Is a directory"},
      {"a read-only files report", [](const TempDir& dir) {
         WriteFile(dir.File("KW_DNFIL.TXT"), "old\r\n");
         SetReadOnly(dir.File("KW_DNFIL.TXT"), true);
       },
       "KW_TALLY: KW_DNFIL.TXT: Permission denied"},
      {"a directory under a scratch file's name",
       [](const TempDir& dir) { std::filesystem::create_directory(dir.File("KW_STAT.TMP")); },
       "KW_TALLY: KW_STAT.TMP: Is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    WriteFile(dir.File("FILES.LOG"), Log());
    c.make(dir);
    RunResult run = Tally(dir);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.errors, c.line + "\n");
    EXPECT_NE(run.output.find("ERROR :  "), std::string::npos) << "the console's own lines as before";
  }
}

// A name is told as it was given, upper-cased, but no byte of it acts on the
// terminal that standard error may be.
TEST(TallyDiagnostics, AControlCharacterInANameIsToldAsAQuestionMark) {
  struct Case {
    std::string name;
    std::string line;
  } cases[] = {
      {"\x1b]0;owned\x07x.log", "KW_TALLY: ?]0;OWNED?X.LOG: No such file or directory"},
      {"\xc2\x9b" "2Jx.log", "KW_TALLY: ?2JX.LOG: No such file or directory"},
      {"bj\xc3\xb8rn.log", "KW_TALLY: BJ\xc3\xb8RN.LOG: No such file or directory"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    RunResult run = Tally(dir, {"-q", c.name});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.errors, c.line + "\n") << c.name;
  }
}

// A board its account may not write: the lock is the first file the run
// makes there.
TEST(TallyDiagnostics, ABoardTheRunMayNotWriteSaysSo) {
  struct passwd* nobody = getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  TempDir dir;
  WriteFile(dir.File("FILES.LOG"), Log());
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  RunResult run = Tally(dir, {}, nobody->pw_uid);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.errors, "KW_TALLY: KW_TALLY.LCK: Permission denied\n");
  EXPECT_NE(run.console.find("Could not create temporary files !"), std::string::npos) << run.console;
}

TEST(TallyDiagnostics, QuietWritesNothingButAFailuresLine) {
  TempDir dir;
  WriteFile(dir.File("FILES.LOG"), Log());
  for (const char* quiet : {"-q", "--quiet"}) {
    SCOPED_TRACE(quiet);
    RunResult good = Tally(dir, {quiet});
    EXPECT_EQ(good.exitCode, 0);
    EXPECT_EQ(good.output, "");
    EXPECT_EQ(good.errors, "");
    EXPECT_TRUE(PathExists(dir.File("KW_UP10.TXT")));
    RunResult failed = Tally(dir, {"NOPE.LOG", quiet});
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_EQ(failed.output, "");
    EXPECT_EQ(failed.errors, "KW_TALLY: NOPE.LOG: No such file or directory\n");
  }
  // A real file-size limit, past which the reading's scratch files cannot
  // grow: both are written, and the first failure is told.
  Launch limited = TallyIn(dir);
  limited.args = {"-q"};
  limited.fileSizeLimit = 64;
  RunResult full = RunProgramWith(limited);
  EXPECT_EQ(full.exitCode, 1);
  EXPECT_EQ(full.output, "");
  EXPECT_EQ(full.errors, "KW_TALLY: KW_UP.TMP: File too large\n");
}

TEST(ViewDiagnostics, AMissingReportIsNamedOnStandardError) {
  struct Case {
    std::vector<const char*> present;
    std::string line;
  } cases[] = {
      {{}, "KW_VIEW: KW_UP10.TXT: No such file or directory"},
      {{"KW_UP10.TXT", "KW_DN10.TXT"}, "KW_VIEW: KW_DNFIL.TXT: No such file or directory"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    for (const char* name : c.present) WriteFile(dir.File(name), "TOP\r\n");
    RunResult run = RunProgram(KW_VIEW_FAULTS_PATH, {}, dir.path(), "\x1b");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.errors, c.line + "\n");
    EXPECT_EQ(run.output, "\r\nERROR :  File(s) missing, please run KW_TALLY.EXE !\r\n\r\n\r\n");
  }
}

}  // namespace
