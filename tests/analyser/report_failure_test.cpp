// Failed phases of KW_TALLY: a scratch file or report that cannot be made or
// written ends the run with the phase's message and exit code 1, and leaves
// on disk what the failed phase leaves: scratch files kept (fully sorted once
// their sort began), earlier reports kept or emptied.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "analyser/debug_trace.h"
#include "tests/analyser/tally_fixture.h"

namespace {

using namespace tally_fixture;

// Thirteen uploaders U01 to U13 with 1 to 13 uploads, in that order, so that
// ten passes of the sort leave the last places unsorted; and DL, who
// downloads twenty files with tied counts.
std::string FailureBoardLog() {
  std::string log;
  for (int u = 1; u <= 13; ++u) {
    log += Repeat(u, Transfer('U', "UP.ZIP", std::string(u < 10 ? "U0" : "U") + std::to_string(u)));
  }
  const int downloads[] = {3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9, 3, 2, 3, 8, 4};
  for (int f = 0; f < 20; ++f) {
    std::string name = std::string(f < 9 ? "F0" : "F") + std::to_string(f + 1) + ".ZIP";
    log += Repeat(downloads[f], Transfer('D', name, "DL"));
  }
  return log;
}

const std::string kUsersAsLogged =
    "U01(1) U02(2) U03(3) U04(4) U05(5) U06(6) U07(7) U08(8) U09(9) U10(10) U11(11) U12(12) U13(13) DL(0) ";
const std::string kUsersByUploads =
    "U13(13) U12(12) U11(11) U10(10) U09(9) U08(8) U07(7) U06(6) U05(5) U04(4) U03(3) U02(2) U01(1) DL(0) ";
const std::string kFilesByDownloads =
    "F06.ZIP     (9) F13.ZIP     (9) F15.ZIP     (9) F12.ZIP     (8) F19.ZIP     (8) F14.ZIP     (7) "
    "F08.ZIP     (6) F11.ZIP     (5) F05.ZIP     (5) F09.ZIP     (5) F03.ZIP     (4) F20.ZIP     (4) "
    "F16.ZIP     (3) F18.ZIP     (3) F10.ZIP     (3) F01.ZIP     (3) F17.ZIP     (2) F07.ZIP     (2) "
    "F02.ZIP     (1) F04.ZIP     (1) ";

std::string UserKeys(const TempDir& dir, const char* name) { return ScratchKeys(dir, name, 26, 52); }
std::string FileKeys(const TempDir& dir) { return ScratchKeys(dir, "KW_STAT.TMP", 13, 56); }

void MakeDirectory(const TempDir& dir, const char* name) { mkdir(dir.File(name).c_str(), 0755); }
void MakeReadOnly(const TempDir& dir, const char* name) {
  WriteFile(dir.File(name), "earlier");
  SetReadOnly(dir.File(name), true);
}
// Created fine, but every write to it fails: the failure shows at the close.
void MakeFull(const TempDir& dir, const char* name) { symlink("/dev/full", dir.File(name).c_str()); }

struct Failure {
  const char* behaviour;
  std::function<void(const TempDir&)> prepare;
  std::string console;
  std::function<void(const TempDir&)> check;
  bool needsFullDevice = false;
};

const std::string kUserPassFails = kSorting + ErrorLines("Could not create temporary files !");
const std::string kUploadFails = kSorting + kUploadStats + ErrorLines("Could not create upload statistics !");
const std::string kDownloadFails =
    kSorting + kUploadStats + kDownloadStats + ErrorLines("Could not create download statistics !");
const std::string kFilePassFails =
    kSorting + kUploadStats + kDownloadStats + kFileStats + ErrorLines("Could not create temporary file !");
const std::string kFilesReportFails =
    kSorting + kUploadStats + kDownloadStats + kFileStats + ErrorLines("Could not create file statistics !");

void ExpectNoReports(const TempDir& dir) {
  for (const char* report : {"KW_UP10.TXT", "KW_DN10.TXT", "KW_DNFIL.TXT"}) {
    EXPECT_FALSE(PathExists(dir.File(report))) << report;
  }
}

// What a failed files step leaves: the sorted scratch file, both user reports.
void ExpectFilesStepLeftovers(const TempDir& dir) {
  EXPECT_EQ(FileKeys(dir), kFilesByDownloads);
  EXPECT_EQ(Contents(dir, "KW_UP10.TXT").rfind("TOP 10 UPLOADERS\r\n", 0), 0u);
  EXPECT_EQ(Contents(dir, "KW_DN10.TXT").rfind("TOP 10 DOWNLOADERS\r\n", 0), 0u);
  EXPECT_FALSE(PathExists(dir.File("KW_UP.TMP")));
  EXPECT_FALSE(PathExists(dir.File("KW_DN.TMP")));
}

const std::vector<Failure>& Failures() {
  static const std::vector<Failure> failures = {
      {"user scratch file is a directory", [](const TempDir& d) { MakeDirectory(d, "KW_UP.TMP"); }, kUserPassFails,
       [](const TempDir& d) {
         EXPECT_EQ(Contents(d, "KW_DN.TMP"), "") << "created, then the pass stopped";
         ExpectNoReports(d);
       }},
      {"second user scratch file is read-only", [](const TempDir& d) { MakeReadOnly(d, "KW_DN.TMP"); },
       kUserPassFails,
       [](const TempDir& d) {
         EXPECT_EQ(Contents(d, "KW_UP.TMP"), "");
         EXPECT_EQ(Contents(d, "KW_DN.TMP"), "earlier");
         ExpectNoReports(d);
       }},
      {"upload report is a directory", [](const TempDir& d) { MakeDirectory(d, "KW_UP10.TXT"); }, kUploadFails,
       [](const TempDir& d) {
         EXPECT_EQ(UserKeys(d, "KW_UP.TMP"), kUsersAsLogged) << "the sort never began";
         EXPECT_EQ(Contents(d, "KW_UP.TMP"), Contents(d, "KW_DN.TMP"));
         EXPECT_FALSE(PathExists(d.File("KW_DN10.TXT")));
       }},
      {"upload report cannot be written", [](const TempDir& d) { MakeFull(d, "KW_UP10.TXT"); }, kUploadFails,
       [](const TempDir& d) {
         EXPECT_EQ(UserKeys(d, "KW_UP.TMP"), kUsersByUploads) << "a begun sort is left complete";
         EXPECT_EQ(UserKeys(d, "KW_DN.TMP"), kUsersAsLogged);
       },
       true},
      {"download report is read-only", [](const TempDir& d) { MakeReadOnly(d, "KW_DN10.TXT"); }, kDownloadFails,
       [](const TempDir& d) {
         EXPECT_EQ(Contents(d, "KW_DN10.TXT"), "earlier");
         EXPECT_EQ(Contents(d, "KW_UP10.TXT").rfind("TOP 10 UPLOADERS\r\n", 0), 0u);
         EXPECT_FALSE(PathExists(d.File("KW_UP.TMP")));
         EXPECT_EQ(UserKeys(d, "KW_DN.TMP"), kUsersAsLogged);
       }},
      {"file scratch file is read-only", [](const TempDir& d) {
         MakeReadOnly(d, "KW_STAT.TMP");
         WriteFile(d.File("KW_DNFIL.TXT"), "earlier report");
       },
       kFilePassFails,
       [](const TempDir& d) {
         EXPECT_EQ(Contents(d, "KW_STAT.TMP"), "earlier");
         EXPECT_EQ(Contents(d, "KW_DNFIL.TXT"), "earlier report") << "the report step never ran";
         EXPECT_TRUE(PathExists(d.File("KW_DN10.TXT")));
       }},
      {"file scratch file is a directory", [](const TempDir& d) { MakeDirectory(d, "KW_STAT.TMP"); },
       kFilePassFails, [](const TempDir& d) { EXPECT_FALSE(PathExists(d.File("KW_DNFIL.TXT"))); }},
      {"files report is read-only", [](const TempDir& d) { MakeReadOnly(d, "KW_DNFIL.TXT"); }, kFilesReportFails,
       [](const TempDir& d) {
         EXPECT_EQ(Contents(d, "KW_DNFIL.TXT"), "earlier");
         ExpectFilesStepLeftovers(d);
       }},
      {"files report is a directory", [](const TempDir& d) { MakeDirectory(d, "KW_DNFIL.TXT"); },
       kFilesReportFails, ExpectFilesStepLeftovers},
      {"files report cannot be written", [](const TempDir& d) { MakeFull(d, "KW_DNFIL.TXT"); }, kFilesReportFails,
       ExpectFilesStepLeftovers, true},
  };
  return failures;
}

TEST(TallyFailures, EachPhaseEndsWithItsMessageAndLeavesItsFiles) {
  for (const Failure& failure : Failures()) {
    SCOPED_TRACE(failure.behaviour);
    TempDir dir;
    WriteFile(dir.File("FILES.LOG"), FailureBoardLog());
    failure.prepare(dir);
    if (failure.needsFullDevice && !PathExists("/dev/full")) continue;
    TallyRun run = RunTallyIn(dir);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.console, failure.console);
    failure.check(dir);
  }
}

TEST(TallyFailures, ADebugThatCannotBeDeletedIsNoFailure) {
  if (debugTrace) GTEST_SKIP() << "a traced build writes DEBUG instead";
  TempDir dir;
  WriteFile(dir.File("FILES.LOG"), FailureBoardLog());
  MakeDirectory(dir, "DEBUG");
  TallyRun run = RunTallyIn(dir);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.console, kFinishedRun);
}

}  // namespace
