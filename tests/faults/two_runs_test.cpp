// Two KW_TALLY runs in one board directory at once: the second waits for the
// first, and each leaves the reports it would leave alone. The runs' transfer
// logs are FIFOs fed by the test, so that the test decides when each run can
// go on, and no timing decides what is checked.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>

#include <functional>
#include <sstream>
#include <string>

#include "tests/faults/faults_fixture.h"

namespace {

using namespace faults_fixture;

std::string BoardLog(const std::string& prefix, int users) {
  std::string log;
  for (int i = 0; i < 40 * users; ++i) {
    log += Transfer(i % 3 == 0 ? 'U' : 'D', prefix + std::to_string(i % 29) + ".ZIP",
                    prefix + "USER" + std::to_string(i % users));
  }
  return log;
}

const std::string kCallerLog = Call("AUSER1") + Call("BUSER2", '*') + Call("AUSER3");

Reports ReportsAlone(const std::string& transferLog) {
  TempDir dir;
  WriteFile(dir.File("FILES.LOG"), transferLog);
  WriteFile(dir.File("ACTIVITY.LOG"), kCallerLog);
  EXPECT_EQ(RunProgramWith(TallyIn(dir)).console, kFinishedRun);
  return ReportsIn(dir);
}

// True while some process holds the directory's lock.
bool LockHeld(const TempDir& dir) {
  int fd = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  bool held = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  close(fd);
  return held;
}

bool BecomesTrue(const std::function<bool()>& test, int bound_ms = 10000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(bound_ms);
  while (!test()) {
    if (MillisecondsLeft(end) == 0) return false;
    usleep(10 * 1000);
  }
  return true;
}

// True when the kernel lists the process as waiting for a lock.
bool WaitsForALock(pid_t pid) {
  std::istringstream locks(ReadFile("/proc/locks"));
  std::string line;
  while (std::getline(locks, line)) {
    if (line.find("->") != std::string::npos && line.find(" " + std::to_string(pid) + " ") != std::string::npos) {
      return true;
    }
  }
  return false;
}

Launch RunOn(const TempDir& dir, const std::string& transferLog) {
  Launch launch = TallyIn(dir);
  launch.args = {transferLog};
  return launch;
}

TEST(TwoRuns, TheSecondWaitsForTheFirstAndEachReportsAsAlone) {
  const std::string logA = BoardLog("A", 30);
  const std::string logB = BoardLog("B", 20);
  const Reports aloneA = ReportsAlone(logA);
  const Reports aloneB = ReportsAlone(logB);
  ASSERT_NE(aloneA, aloneB);

  TempDir dir;
  WriteFile(dir.File("ACTIVITY.LOG"), kCallerLog);
  mkfifo(dir.File("A.LOG").c_str(), 0600);
  mkfifo(dir.File("B.LOG").c_str(), 0600);
  Child first;
  ASSERT_TRUE(first.Start(RunOn(dir, "A.LOG")));
  ASSERT_TRUE(BecomesTrue([&] { return LockHeld(dir); })) << first.Output();

  Child second;
  ASSERT_TRUE(second.Start(RunOn(dir, "B.LOG")));
  ASSERT_TRUE(BecomesTrue([&] { return WaitsForALock(second.pid()); })) << second.Output();
  EXPECT_TRUE(second.StaysRunningFor(300));
  EXPECT_EQ(second.Output(), first.Output().substr(0, second.Output().size())) << "the banner and the first progress line";

  {
    Writer feedA = Writer::IntoFifo(dir.File("A.LOG"), logA);
    Outcome runA = first.Wait();
    EXPECT_EQ(runA.exitCode, 0);
    EXPECT_EQ(runA.console, kFinishedRun);
    // The second run now holds the lock, but cannot read its log yet.
    EXPECT_EQ(ReportsIn(dir), aloneA);
    EXPECT_EQ(second.Output().find(kUploadStats), std::string::npos) << second.Output();
  }
  Writer feedB = Writer::IntoFifo(dir.File("B.LOG"), logB);
  Outcome runB = second.Wait();
  EXPECT_EQ(runB.exitCode, 0);
  EXPECT_EQ(runB.console, kFinishedRun);
  EXPECT_EQ(ReportsIn(dir), aloneB);
}

TEST(TwoRuns, AHeldLockKeepsARunWaitingAndCtrlCStillEndsIt) {
  const std::string log = BoardLog("A", 10);
  TempDir dir;
  WriteFile(dir.File("FILES.LOG"), log);
  WriteFile(dir.File("ACTIVITY.LOG"), kCallerLog);
  int lock = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_EQ(flock(lock, LOCK_EX), 0);

  Child waiting;
  ASSERT_TRUE(waiting.Start(TallyIn(dir)));
  ASSERT_TRUE(BecomesTrue([&] { return WaitsForALock(waiting.pid()); })) << waiting.Output();
  EXPECT_TRUE(waiting.StaysRunningFor(300));
  EXPECT_EQ(waiting.Output().find(kUploadStats), std::string::npos);
  EXPECT_FALSE(PathExists(dir.File("KW_UP.TMP"))) << "no scratch file before the lock";
  close(lock);
  Outcome run = waiting.Wait();
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.console, kFinishedRun);
  EXPECT_EQ(ReportsIn(dir), ReportsAlone(log));

  lock = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_EQ(flock(lock, LOCK_EX), 0);
  Child interrupted;
  ASSERT_TRUE(interrupted.Start(TallyIn(dir)));
  ASSERT_TRUE(BecomesTrue([&] { return WaitsForALock(interrupted.pid()); }));
  kill(interrupted.pid(), SIGINT);
  run = interrupted.Wait(10000);
  EXPECT_EQ(run.exitCode, 255);
  EXPECT_EQ(run.console, kSorting + "^C\r\n");
  close(lock);
}

}  // namespace
