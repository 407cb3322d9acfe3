// Failed phases of KW_TALLY: a scratch file or report that cannot be made
// ends the run with the phase's message and exit code 1; the reports of the
// run before stay exactly as they were, no new report is left under its
// temporary name, and the scratch files stay as far as the failed phase got
// (a sort as far as its passes went). A link planted under the name of a
// file the run writes is replaced, never written through.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "analyser/debug_trace.h"
#include "analyser/tally_records.h"
#include "tests/analyser/tally_fixture.h"
#include "tests/support/board_lines.h"

namespace {

using namespace tally_fixture;

using board_lines::Call;
using board_lines::ExchangeSorted;
using board_lines::Listing;
using board_lines::Transfer;

const std::vector<board_lines::TransferGroup> kBoard = board_lines::SharedBoard();
std::string FailureBoardLog() { return board_lines::LogOf(kBoard); }

// A scratch file's records as "NAME(count) " after the given passes of the
// exchange sort.
std::string UploadersAfter(size_t passes) {
  return Listing(ExchangeSorted(board_lines::UserTallies(kBoard, true), passes));
}
std::string DownloadersAfter(size_t passes) {
  return Listing(ExchangeSorted(board_lines::UserTallies(kBoard, false), passes));
}
std::string FilesAfter(size_t passes) { return Listing(ExchangeSorted(board_lines::FileTallies(kBoard), passes)); }

void MakeDirectory(const TempDir& dir, const char* name) { mkdir(dir.File(name).c_str(), 0755); }
void MakeReadOnly(const TempDir& dir, const char* name) {
  WriteFile(dir.File(name), "earlier");
  SetReadOnly(dir.File(name), true);
}


struct Failure {
  const char* behaviour;
  const char* obstacle;  // the name in the way
  std::function<void(const TempDir&, const char*)> prepare;
  std::string console;
  std::function<void(const TempDir&)> check;  // the scratch files left
};

const std::string kUserPassFails = kProgressStart + ErrorLines("Could not create temporary files !");
const std::string kUploadFails = kProgressStart + kUploadStats + ErrorLines("Could not create upload statistics !");
const std::string kDownloadFails =
    kProgressStart + kUploadStats + kDownloadStats + ErrorLines("Could not create download statistics !");
const std::string kFilePassFails =
    kProgressStart + kUploadStats + kDownloadStats + kFileStats + ErrorLines("Could not create temporary file !");
const std::string kFilesReportFails =
    kProgressStart + kUploadStats + kDownloadStats + kFileStats + ErrorLines("Could not create file statistics !");

// What a failed files step leaves: its scratch file sorted as far as the
// fifteen places the report lists, the user scratch files gone.
void ExpectFilesStepLeftovers(const TempDir& dir) {
  EXPECT_EQ(FileScratchKeys(dir), FilesAfter(15));
  EXPECT_FALSE(PathExists(dir.File("KW_UP.TMP")));
  EXPECT_FALSE(PathExists(dir.File("KW_DN.TMP")));
}

const std::vector<Failure>& Failures() {
  static const std::vector<Failure> failures = {
      {"user scratch file is a directory", "KW_UP.TMP", MakeDirectory, kUserPassFails,
       [](const TempDir& d) { EXPECT_EQ(Contents(d, "KW_DN.TMP"), "") << "created, then the pass stopped"; }},
      {"second user scratch file is read-only", "KW_DN.TMP", MakeReadOnly, kUserPassFails,
       [](const TempDir& d) {
         EXPECT_EQ(Contents(d, "KW_UP.TMP"), "");
         EXPECT_EQ(Contents(d, "KW_DN.TMP"), "earlier");
       }},
      {"upload report is a directory", "KW_UP10.TXT", MakeDirectory, kUploadFails,
       [](const TempDir& d) {
         EXPECT_EQ(UserScratchKeys(d, "KW_UP.TMP"), UploadersAfter(0)) << "the sort never began";
         EXPECT_EQ(Contents(d, "KW_UP.TMP"), Contents(d, "KW_DN.TMP"));
       }},
      {"download report is read-only", "KW_DN10.TXT", MakeReadOnly, kDownloadFails,
       [](const TempDir& d) {
         EXPECT_FALSE(PathExists(d.File("KW_UP.TMP")));
         EXPECT_EQ(UserScratchKeys(d, "KW_DN.TMP"), DownloadersAfter(0)) << "the sort never began";
       }},
      {"file scratch file is read-only", "KW_STAT.TMP", MakeReadOnly, kFilePassFails,
       [](const TempDir& d) { EXPECT_EQ(Contents(d, "KW_STAT.TMP"), "earlier"); }},
      {"file scratch file is a directory", "KW_STAT.TMP", MakeDirectory, kFilePassFails, [](const TempDir&) {}},
      {"files report is read-only", "KW_DNFIL.TXT", MakeReadOnly, kFilesReportFails, ExpectFilesStepLeftovers},
      {"files report is a directory", "KW_DNFIL.TXT", MakeDirectory, kFilesReportFails, ExpectFilesStepLeftovers},
  };
  return failures;
}

TEST(TallyFailures, EachPhaseEndsWithItsMessageAndTheEarlierReportsStay) {
  for (const Failure& failure : Failures()) {
    SCOPED_TRACE(failure.behaviour);
    TempDir dir;
    WriteFile(dir.File("FILES.LOG"), FailureBoardLog());
    WriteEarlierReports(dir);
    std::filesystem::remove(dir.File(failure.obstacle));
    failure.prepare(dir, failure.obstacle);
    const ReportSet before = ReportsIn(dir);
    RunResult run = RunTallyIn(dir);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.console, failure.console);
    EXPECT_EQ(ReportsIn(dir), before);
    for (const char* name : kNewReportNames) EXPECT_FALSE(PathExists(dir.File(name))) << name;
    EXPECT_FALSE(PathExists(dir.File("KW_TALLY.LCK")));
    failure.check(dir);
  }
}

// A user who may write the board plants links where the run writes: to a
// file outside the board, dangling, or to a directory. The run replaces each
// by a regular file of its own and never touches what the link names.
TEST(TallyFailures, LinksUnderTheRunsNamesAreReplacedNeverFollowed) {
  const char* names[] = {"KW_UP.TMP", "KW_DN.TMP", "KW_STAT.TMP", "KW_UP10.TXT", "KW_DN10.TXT",
                         "KW_DNFIL.TXT", "KW_UP10.NEW", "KW_DN10.NEW", "KW_DNFIL.NEW", "KW_TALLY.LCK"};
  TempDir alone;
  WriteFile(alone.File("FILES.LOG"), FailureBoardLog());
  ASSERT_EQ(RunTallyIn(alone).exitCode, 0);

  for (const char* kind : {"a file outside", "a dangling name", "a directory"}) {
    SCOPED_TRACE(kind);
    TempDir outside;
    TempDir dir;
    WriteFile(dir.File("FILES.LOG"), FailureBoardLog());
    mkdir(outside.File("dir").c_str(), 0755);
    for (const char* name : names) {
      std::string target = std::string(kind) == "a directory" ? outside.File("dir") : outside.File(name);
      if (std::string(kind) == "a file outside") WriteFile(target, "root's own file");
      ASSERT_EQ(symlink(target.c_str(), dir.File(name).c_str()), 0);
    }
    RunResult run = RunTallyIn(dir);
    EXPECT_EQ(run.exitCode, 0) << run.console;
    for (const char* report : kReportNames) {
      struct stat st;
      EXPECT_TRUE(lstat(dir.File(report).c_str(), &st) == 0 && S_ISREG(st.st_mode)) << report;
    }
    EXPECT_EQ(ReportsIn(dir), ReportsIn(alone));
    for (const char* name : names) {
      if (std::string(kind) == "a file outside") {
        EXPECT_EQ(Contents(outside, name), "root's own file") << name;
      } else if (std::string(kind) == "a dangling name") {
        EXPECT_FALSE(PathExists(outside.File(name))) << name;
      }
    }
    EXPECT_TRUE(std::filesystem::is_empty(outside.File("dir")));
  }
}

TEST(TallyFailures, ADebugThatCannotBeDeletedIsNoFailure) {
  if (kDebugTrace) GTEST_SKIP() << "a traced build writes DEBUG instead";
  TempDir dir;
  WriteFile(dir.File("FILES.LOG"), FailureBoardLog());
  MakeDirectory(dir, "DEBUG");
  RunResult run = RunTallyIn(dir);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.console, kFinishedRun);
}

// A build without the trace deletes any DEBUG after each report, but never
// a log the run reads: one named debug, or a DEBUG that is a log under
// another name. A caller log so named gives both reports its calls.
TEST(TallyFailures, ALogNamedDebugIsNeverDeleted) {
  if (kDebugTrace) GTEST_SKIP() << "a traced build writes DEBUG instead";
  const std::string downloadsOnly = Transfer('D', "A.ZIP", "ANN") + Transfer('D', "B.ZIP", "BOB");
  const std::string calls = Call("ANN") + Call("ANN") + Call("BOB");
  TempDir expected;
  WriteFile(expected.File("FILES.LOG"), downloadsOnly);
  WriteFile(expected.File("ACTIVITY.LOG"), calls);
  ASSERT_EQ(RunTallyIn(expected).exitCode, 0);

  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string transferName, callerName, hardLink;
  } cases[] = {
      {"the transfer log", {"debug"}, "DEBUG", "ACTIVITY.LOG", ""},
      {"the caller log", {"FILES.LOG", "debug"}, "FILES.LOG", "DEBUG", ""},
      {"a hard link to the caller log", {}, "FILES.LOG", "ACTIVITY.LOG", "DEBUG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    WriteFile(dir.File(c.transferName), downloadsOnly);
    WriteFile(dir.File(c.callerName), calls);
    if (!c.hardLink.empty()) {
      ASSERT_EQ(link(dir.File(c.callerName).c_str(), dir.File(c.hardLink).c_str()), 0);
    }
    RunResult run = RunTallyIn(dir, c.args);
    EXPECT_EQ(run.exitCode, 0) << run.console;
    EXPECT_EQ(ReadFile(dir.File("DEBUG")), c.transferName == "DEBUG" ? downloadsOnly : calls);
    std::string report = Contents(dir, "KW_DN10.TXT");
    EXPECT_NE(report.find("[1]   ANN......................          1               0             2"),
              std::string::npos)
        << report;
  }
}

}  // namespace
