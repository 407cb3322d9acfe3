// Real faults, without the seam, in the delivered KW_TALLY: each scratch file
// and report in turn is a directory, read-only, or written past the file-size
// limit, and a board whose disk fills. Each run ends with the message of the
// phase that writes that file and exit code 1, leaves the file in the way as
// it was, and never publishes a report of the failed run.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/faults/faults_fixture.h"

namespace {

using namespace faults_fixture;

const std::string kFailures[] = {
    kProgressStart + ErrorLines("Could not create temporary files !"),
    kProgressStart + kUploadStats + ErrorLines("Could not create upload statistics !"),
    kProgressStart + kUploadStats + kDownloadStats + ErrorLines("Could not create download statistics !"),
    kProgressStart + kUploadStats + kDownloadStats + kFileStats + ErrorLines("Could not create temporary file !"),
    kProgressStart + kUploadStats + kDownloadStats + kFileStats + ErrorLines("Could not create file statistics !"),
};

struct RunFile {
  const char* name;
  int phase;  // index into kFailures: the phase that writes the file
};

const RunFile kRunFiles[] = {{"KW_UP.TMP", 0}, {"KW_DN.TMP", 0}, {"KW_UP10.TXT", 1},
                             {"KW_DN10.TXT", 2}, {"KW_STAT.TMP", 3}, {"KW_DNFIL.TXT", 4}};

void SmallBoard(const TempDir& dir) {
  WriteFile(dir.File("FILES.LOG"), Transfer('U', "NEW.ZIP", "ALICE") + Repeat(2, Transfer('D', "OLD.ZIP", "BOB")) +
                                       Transfer('D', "NEW.ZIP", "ALICE"));
  WriteFile(dir.File("ACTIVITY.LOG"), Call("ALICE") + Call("BOB", '*'));
}

TEST(RealFaults, EachFileInTheWayEndsItsPhase) {
  struct Way {
    const char* what;
    std::function<bool(const TempDir&, const std::string&)> make;
    std::function<void(const TempDir&, const std::string&)> check;  // the file in the way is left as it was
  };
  const Way ways[] = {
      {"a directory", [](const TempDir& d, const std::string& n) { return mkdir(d.File(n).c_str(), 0755) == 0; },
       [](const TempDir& d, const std::string& n) {
         struct stat st;
         EXPECT_TRUE(stat(d.File(n).c_str(), &st) == 0 && S_ISDIR(st.st_mode));
       }},
      {"read-only",
       [](const TempDir& d, const std::string& n) {
         WriteFile(d.File(n), "earlier");
         SetReadOnly(d.File(n), true);
         return true;
       },
       [](const TempDir& d, const std::string& n) { EXPECT_EQ(Contents(d, n), "earlier"); }},
  };
  for (const Way& way : ways) {
    for (const RunFile& file : kRunFiles) {
      SCOPED_TRACE(std::string(file.name) + " " + way.what);
      TempDir dir;
      SmallBoard(dir);
      if (!way.make(dir, file.name)) continue;  // no full device here
      RunResult run = RunTallyIn(dir);
      EXPECT_EQ(run.exitCode, 1);
      EXPECT_EQ(run.console, kFailures[file.phase]);
      way.check(dir, file.name);
    }
  }
}

// With one limit for the whole run, each board makes its target the first
// file written past the limit: scratch files take 64 bytes a record, reports
// a line per entry. The files report is never first (its 38-byte lines are
// fewer than its scratch file's records, and any download makes a larger
// download report), so only the fault seam reaches it.
TEST(RealFaults, AFileSizeLimitEndsThePhaseThatPassesIt) {
  struct Case {
    const char* target;
    int phase;
    long long limit;
    std::string transfers;
    std::string calls;
  };
  std::string fortyUsers, fiveUploaders, fiveDownloaders, thirtyFiles, calls;
  for (int u = 0; u < 40; ++u) fortyUsers += Transfer('D', "F.ZIP", "USER" + std::to_string(u));
  for (int u = 0; u < 5; ++u) {
    fiveUploaders += Repeat(u + 1, Transfer('U', "U.ZIP", "UPLOADER" + std::to_string(u)));
    fiveDownloaders += Repeat(u + 1, Transfer('D', "D.ZIP", "DOWNLOADER" + std::to_string(u)));
    calls += Call("UPLOADER" + std::to_string(u)) + Call("DOWNLOADER" + std::to_string(u), '*');
  }
  for (int f = 0; f < 30; ++f) thirtyFiles += Transfer('D', "FILE" + std::to_string(f) + ".ZIP", "DL");
  const Case cases[] = {
      {"KW_UP.TMP", 0, 2048, fortyUsers, ""},           // 2560-byte user scratch files
      {"KW_UP10.TXT", 1, 500, fiveUploaders, calls},    // 320-byte scratch, a report of about 700
      {"KW_DN10.TXT", 2, 500, fiveDownloaders, calls},  // the upload report is two short lines
      {"KW_STAT.TMP", 3, 1000, thirtyFiles, ""},        // 1920 bytes of file records, small reports
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    TempDir unlimited;
    WriteFile(unlimited.File("FILES.LOG"), c.transfers);
    if (!c.calls.empty()) WriteFile(unlimited.File("ACTIVITY.LOG"), c.calls);
    ASSERT_EQ(RunTallyIn(unlimited).exitCode, 0);
    if (std::string(c.target).ends_with(".TXT")) {
      EXPECT_GT(Contents(unlimited, c.target).size(), static_cast<size_t>(c.limit)) << "the board reaches the limit";
    }

    TempDir dir;
    WriteFile(dir.File("FILES.LOG"), c.transfers);
    if (!c.calls.empty()) WriteFile(dir.File("ACTIVITY.LOG"), c.calls);
    Launch launch = TallyIn(dir);
    launch.fileSizeLimit = c.limit;
    RunResult run = RunProgramWith(launch);
    EXPECT_EQ(run.signal, 0) << "the program ignores SIGXFSZ, so the write fails instead";
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.console, kFailures[c.phase]);
    if (std::string(c.target).ends_with(".TXT")) {
      EXPECT_EQ(Contents(dir, c.target), "<none>") << "a new report is published only with the whole set";
      EXPECT_FALSE(PathExists(dir.File(std::string(c.target).substr(0, std::string(c.target).size() - 3) + "NEW")));
    } else {
      EXPECT_EQ(Contents(dir, c.target).size(), static_cast<size_t>(c.limit)) << "written up to the limit";
    }
  }
}

// A board on a small disk of its own that fills while the tally writes its
// scratch files: the run fails with the tally's message and the reports of
// the run before are left exactly as they were.
TEST(RealFaults, ADiskThatFillsLeavesTheEarlierReports) {
  TempDir logs;
  TempDir disk;
  KW_REQUIRE_TOOL(mount("tmpfs", disk.path().c_str(), "tmpfs", 0, "size=64k") == 0,
                  "a small disk mounted for the test (root)");
  std::string transfers;
  for (int u = 0; u < 1000; ++u) transfers += Transfer('D', "F.ZIP", "USER" + std::to_string(u));
  WriteFile(logs.File("FILES.LOG"), transfers);
  const ReportSet earlier = WriteEarlierReports(disk);
  Launch launch = TallyIn(disk);
  launch.args = {logs.File("FILES.LOG")};
  RunResult run = RunProgramWith(launch);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.console, kFailures[0]);
  EXPECT_EQ(ReportsIn(disk), earlier);
  EXPECT_EQ(umount(disk.path().c_str()), 0);
}

}  // namespace
