// KW_TALLY on logs far beyond a board's: a 100 MB file without a line end,
// and a million different users. Each run finishes with the reports its
// input defines, and the program's memory grows with the users, not with
// the lines.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/analyser/tally_fixture.h"
#include "tests/hostile/hostile_board.h"

namespace {

using hostile::Board;
using tally_fixture::Call;
using tally_fixture::Transfer;

constexpr off_t kHundredMegabytes = 100L * 1024 * 1024;

// The high-water mark of the process's resident memory, 0 when it is gone.
long PeakKilobytesOf(pid_t pid) {
  std::string status = ReadFile("/proc/" + std::to_string(pid) + "/status");
  size_t at = status.find("VmHWM:");
  return at == std::string::npos ? 0 : std::atol(status.c_str() + at + 6);
}

// Runs KW_TALLY in the directory and reports its peak resident memory. The
// peak is read from the running program itself: a child's resource usage
// would also count the pages it shared with this process between the fork
// and the exec. It only rises, so the last reading before the end holds the
// peak of every phase. The sanitizer's quarantine of freed blocks is no
// memory of the program's, so it is switched off.
RunResult RunMeasured(const TempDir& dir, long* peakKilobytes) {
  const char* options = std::getenv("ASAN_OPTIONS");
  Child child;
  *peakKilobytes = 0;
  if (!child.Start(tally_fixture::TallyIn(
          dir, KW_TALLY_PATH, {"ASAN_OPTIONS=" + std::string(options ? options : "") + ":quarantine_size_mb=0"}))) {
    return {};
  }
  // Started: from the exec on, the memory is the program's.
  while (child.Running()) {
    *peakKilobytes = std::max(*peakKilobytes, PeakKilobytesOf(child.pid()));
    child.Output();  // keeps the pipe from filling
    usleep(5000);
  }
  return child.Wait();
}

// A file of the given bytes, then NUL bytes up to the size, written sparsely.
void WriteSparse(const std::string& path, const std::string& head, off_t size) {
  WriteFile(path, head);
  ASSERT_EQ(truncate(path.c_str(), size), 0) << path;
}

// The lines of the ten users who rank: user k (1-10) uploads k + 1 times and
// downloads 12 - k times, always the file of its own number.
std::string RankedUserLines(int k) {
  std::string name = "RANKED" + std::to_string(k);
  std::string file = "FILE" + std::to_string(k) + ".ZIP";
  return tally_fixture::Repeat(k + 1, Transfer('U', "UP.ZIP", name)) +
         tally_fixture::Repeat(12 - k, Transfer('D', file, name));
}

std::string RankedCalls() {
  std::string calls;
  for (int k = 1; k <= 10; k += 3) calls += tally_fixture::Repeat(k, Call("RANKED" + std::to_string(k), k == 1 ? '*' : ' '));
  return calls;
}

// Users of a transfer type that counts nowhere: each gets a record, and none
// changes a report. The ranked users' lines stand among them, spread from the
// first line to the last.
Board ManyUsers(int users, int timesEach) {
  Board board{"", true, RankedCalls()};
  const int spread = users / 10;
  for (int pass = 0; pass < timesEach; ++pass) {
    for (int u = 0; u < users; ++u) {
      if (pass == 0 && u % spread == 0) board.transferLog += RankedUserLines(u / spread + 1);
      char name[16];
      std::snprintf(name, sizeof name, "USER%07d", u);
      board.transferLog += Transfer('X', "NONE.ZIP", name);
    }
  }
  return board;
}

// What the reports of ManyUsers must be: those of the ranked users alone.
Board RankedUsersOnly() {
  Board board{"", true, RankedCalls()};
  for (int k = 1; k <= 10; ++k) board.transferLog += RankedUserLines(k);
  return board;
}

TEST(HugeLogs, A100MegabyteLogWithoutALineEndIsOneCutLine) {
  TempDir dir;
  std::string transfer = Transfer('D', "BIGFILE.ZIP", std::string(300, 'N'));
  std::string call = Call(std::string(25, 'N') + std::string(300, 'C'));
  transfer.resize(transfer.size() - 2);
  call.resize(call.size() - 2);
  WriteSparse(dir.File("FILES.LOG"), transfer, kHundredMegabytes);
  WriteSparse(dir.File("ACTIVITY.LOG"), call, kHundredMegabytes);
  // Its first 255 characters are the whole of what either log holds.
  Board defined{transfer + std::string(4096, '\0'), true, call + std::string(4096, '\0')};
  hostile::ExpectReportsAsModelled(dir, defined);
  EXPECT_NE(ReportsIn(dir).downloads.find("[1]   NNNNNNNNNNNNNNNNNNNNNNNNN          1               0             1"),
            std::string::npos);
}

TEST(HugeLogs, AMillionUsersStayWithinTheirRecordsWorthOfMemory) {
  TempDir dir;
  hostile::WriteBoard(dir, ManyUsers(1000000, 1));
  long peak = 0;
  EXPECT_EQ(RunMeasured(dir, &peak).exitCode, 0);
  EXPECT_EQ(ReportsIn(dir), reference_model::Analyse(RankedUsersOnly()));
  // A user's record is 64 bytes, held in each of the two scratch files and
  // once more beside its key: a few copies of 64 MB, far from a copy per line.
  EXPECT_LT(peak, 400L * 1024) << "peak " << peak << " KB";
}

TEST(HugeLogs, TwiceTheLinesForTheSameUsersTakeNoMoreMemory) {
  long peak[2] = {0, 0};
  for (int times = 1; times <= 2; ++times) {
    TempDir dir;
    hostile::WriteBoard(dir, ManyUsers(250000, times));
    EXPECT_EQ(RunMeasured(dir, &peak[times - 1]).exitCode, 0);
    EXPECT_EQ(ReportsIn(dir).downloads, reference_model::Analyse(RankedUsersOnly()).downloads);
  }
  EXPECT_LT(peak[1], peak[0] + peak[0] / 10) << "peaks " << peak[0] << " and " << peak[1] << " KB";
}

}  // namespace
