// Two KW_TALLY runs in one board directory at once, of the same account or of
// two that may write the board, and a queue of many: each waits for the one
// before it, and each leaves the reports it would leave alone. The runs'
// logs are FIFOs fed by the test, so that the test decides when each run can
// go on, and no timing decides what is checked.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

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

// True while some process holds the board's lock.
bool LockHeld(const TempDir& dir) {
  int fd = open(dir.File("KW_TALLY.LCK").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool held = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  close(fd);
  return held;
}

const std::string kWaitNotice = "Another run of KW_TALLY is at work in this board; waiting for it ....\r\n";

// A run's console when it waited long enough to say so.
std::string AfterTheWait(const std::string& console) {
  return kProgressStart + kWaitNotice + console.substr(kProgressStart.size());
}

Launch RunOn(const TempDir& dir, const std::string& transferLog) {
  Launch launch = TallyIn(dir);
  launch.args = {transferLog};
  return launch;
}

TEST(TwoRuns, TheSecondWaitsForTheFirstAndEachReportsAsAlone) {
  const std::string logA = BoardLog("A", 30);
  const std::string logB = BoardLog("B", 20);
  const ReportSet aloneA = ReportsAlone(logA, kCallerLog);
  const ReportSet aloneB = ReportsAlone(logB, kCallerLog);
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
  ASSERT_TRUE(second.WaitForOutput(kWaitNotice)) << second.Output();
  EXPECT_TRUE(second.StaysRunningFor(300));
  EXPECT_EQ(second.Output(), first.Output() + kWaitNotice) << "the banner, the first progress line, the notice";

  {
    Writer feedA = Writer::IntoFifo(dir.File("A.LOG"), logA);
    RunResult runA = first.Wait();
    EXPECT_EQ(runA.exitCode, 0);
    EXPECT_EQ(runA.console, kFinishedRun);
    // The second run now holds the lock, but cannot read its log yet.
    EXPECT_EQ(ReportsIn(dir), aloneA);
    EXPECT_EQ(second.Output().find(kUploadStats), std::string::npos) << second.Output();
  }
  Writer feedB = Writer::IntoFifo(dir.File("B.LOG"), logB);
  RunResult runB = second.Wait();
  EXPECT_EQ(runB.exitCode, 0);
  EXPECT_EQ(runB.console, AfterTheWait(kFinishedRun));
  EXPECT_EQ(ReportsIn(dir), aloneB);
}

TEST(TwoRuns, AHeldLockKeepsARunWaitingAndCtrlCStillEndsIt) {
  const std::string log = BoardLog("A", 10);
  TempDir dir;
  WriteFile(dir.File("FILES.LOG"), log);
  WriteFile(dir.File("ACTIVITY.LOG"), kCallerLog);
  int lock = open(dir.File("KW_TALLY.LCK").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_EQ(flock(lock, LOCK_EX), 0);

  Child waiting;
  ASSERT_TRUE(waiting.Start(TallyIn(dir)));
  ASSERT_TRUE(waiting.WaitForOutput(kWaitNotice)) << waiting.Output();
  EXPECT_TRUE(waiting.StaysRunningFor(300));
  EXPECT_EQ(waiting.Output().find(kUploadStats), std::string::npos);
  EXPECT_FALSE(PathExists(dir.File("KW_UP.TMP"))) << "no scratch file before the lock";
  close(lock);
  RunResult run = waiting.Wait();
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.console, AfterTheWait(kFinishedRun));
  EXPECT_EQ(ReportsIn(dir), ReportsAlone(log, kCallerLog));

  EXPECT_FALSE(PathExists(dir.File("KW_TALLY.LCK"))) << "the run removes its lock file";

  lock = open(dir.File("KW_TALLY.LCK").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_EQ(flock(lock, LOCK_EX), 0);
  Child interrupted;
  ASSERT_TRUE(interrupted.Start(TallyIn(dir)));
  ASSERT_TRUE(interrupted.WaitForOutput(kProgressStart));
  EXPECT_TRUE(interrupted.StaysRunningFor(300));
  kill(interrupted.pid(), SIGINT);
  run = interrupted.Wait(10000);
  EXPECT_EQ(run.exitCode, 255);
  EXPECT_EQ(run.console, kProgressStart + "^C\r\n");
  close(lock);
}

// An account that may only read the board cannot make a run wait: neither a
// lock on the directory nor a lock file it could open is in the way, and
// the lock file of a run is open to the board's writers only. A board whose
// owner may write and search it but not list it runs.
TEST(TwoRuns, OnlyTheBoardsWritersCanMakeARunWait) {
  struct passwd* nobody = getpwnam("nobody");
  KW_REQUIRE_TOOL(nobody != nullptr && geteuid() == 0, "root and the account nobody");
  const std::string log = BoardLog("A", 10);
  TempDir dir;
  WriteFile(dir.File("ACTIVITY.LOG"), kCallerLog);
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  ASSERT_EQ(mkfifo(dir.File("A.LOG").c_str(), 0644), 0);

  pid_t reader = fork();
  if (reader == 0) {
    if (setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0) _exit(1);
    int fd = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0 || flock(fd, LOCK_SH) != 0) _exit(1);
    pause();
    _exit(0);
  }
  Child run;
  ASSERT_TRUE(run.Start(RunOn(dir, "A.LOG")));
  ASSERT_TRUE(BecomesTrue([&] { return LockHeld(dir); })) << run.Output();
  struct stat lockFile;
  ASSERT_EQ(stat(dir.File("KW_TALLY.LCK").c_str(), &lockFile), 0);
  EXPECT_EQ(lockFile.st_mode & 0777, 0400u) << "only the owner may write a board of mode 0755";
  {
    Writer feed = Writer::IntoFifo(dir.File("A.LOG"), log);
    RunResult outcome = run.Wait(20000);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.console;
    EXPECT_EQ(outcome.console, kFinishedRun);
  }
  kill(reader, SIGKILL);
  waitpid(reader, nullptr, 0);

  TempDir unlisted;
  WriteFile(unlisted.File("FILES.LOG"), log);
  ASSERT_EQ(chown(unlisted.path().c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  ASSERT_EQ(chown(unlisted.File("FILES.LOG").c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  ASSERT_EQ(chmod(unlisted.path().c_str(), 0311), 0);
  TempDir programs;
  Launch asOwner = TallyIn(unlisted, ProgramForEveryAccount(programs));
  asOwner.user = nobody->pw_uid;
  RunResult outcome = RunProgramWith(asOwner);
  EXPECT_EQ(outcome.exitCode, 0) << outcome.console;
  EXPECT_EQ(outcome.console, kFinishedRun);
  ASSERT_EQ(chmod(unlisted.path().c_str(), 0755), 0);
  EXPECT_NE(Contents(unlisted, "KW_UP10.TXT"), "<none>");
}

}  // namespace

namespace {

bool FinishedInTurn(const RunResult& run) {
  return run.exitCode == 0 && (run.console == kFinishedRun || run.console == AfterTheWait(kFinishedRun));
}

}  // namespace

// Root's nightly run and a run of the board's owner (nobody, the BBS
// software's own account) in the board nobody owns: whichever holds the
// lock, the other waits for it and then runs, and each leaves the reports of
// its own log. The lock file root makes is the board owner's, readable by it
// alone in a board only it may write.
TEST(TwoRuns, TheLockHoldsOffEveryAccountThatMayWriteTheBoard) {
  struct passwd* nobody = getpwnam("nobody");
  KW_REQUIRE_TOOL(nobody != nullptr && geteuid() == 0, "root and the account nobody");
  TempDir programs;
  const std::string program = ProgramForEveryAccount(programs);
  const std::string logA = BoardLog("A", 30);
  const std::string logB = BoardLog("B", 20);
  const ReportSet aloneA = ReportsAlone(logA);
  const ReportSet aloneB = ReportsAlone(logB);
  for (bool rootHolds : {true, false}) {
    SCOPED_TRACE(rootHolds ? "root holds the lock" : "the board's owner holds the lock");
    TempDir dir;
    MakeBoardOf(dir, *nobody, 0755);
    ASSERT_EQ(mkfifo(dir.File("A.LOG").c_str(), 0644), 0);
    WriteFile(dir.File("B.LOG"), logB);
    for (const char* log : {"A.LOG", "B.LOG"}) GiveTo(dir.File(log), *nobody);
    Launch holding = RunOn(dir, "A.LOG");
    Launch waiting = RunOn(dir, "B.LOG");
    holding.program = waiting.program = program;
    (rootHolds ? waiting : holding).user = nobody->pw_uid;

    Child first;
    ASSERT_TRUE(first.Start(holding));
    ASSERT_TRUE(BecomesTrue([&] { return LockHeld(dir); })) << first.Output();
    struct stat lockFile;
    ASSERT_EQ(stat(dir.File("KW_TALLY.LCK").c_str(), &lockFile), 0);
    EXPECT_EQ(lockFile.st_uid, nobody->pw_uid);
    EXPECT_EQ(lockFile.st_mode & 0777, 0400u);
    Child second;
    ASSERT_TRUE(second.Start(waiting));
    ASSERT_TRUE(second.WaitForOutput(kProgressStart)) << second.Output();
    EXPECT_TRUE(second.StaysRunningFor(500)) << second.Output();
    EXPECT_EQ(second.Output().find(kUploadStats), std::string::npos) << second.Output();
    struct stat stillHeld;
    ASSERT_EQ(stat(dir.File("KW_TALLY.LCK").c_str(), &stillHeld), 0);
    EXPECT_EQ(stillHeld.st_ino, lockFile.st_ino) << "the waiting run left the lock file alone";
    {
      Writer feed = Writer::IntoFifo(dir.File("A.LOG"), logA);
      RunResult runA = first.Wait();
      EXPECT_EQ(runA.exitCode, 0);
      EXPECT_EQ(runA.console, kFinishedRun);
      EXPECT_EQ(ReportsIn(dir), aloneA);
    }
    RunResult runB = second.Wait();
    EXPECT_TRUE(FinishedInTurn(runB)) << runB.console;
    EXPECT_EQ(ReportsIn(dir), aloneB);
  }
}

// A queue of runs, each holding the lock a little longer than a waiter takes
// between two looks at it (the caller log is a FIFO that the test feeds to
// one run after another, the one that holds the lock): a waiter sees every handover, more of them than a
// waiter once gave up after, and none of the runs fails.
TEST(TwoRuns, AQueueOfRunsRunsInTurnWithoutAFailure) {
  constexpr int kRuns = 115;
  const std::string log = BoardLog("A", 5);
  TempDir dir;
  WriteFile(dir.File("FILES.LOG"), log);
  ASSERT_EQ(mkfifo(dir.File("ACTIVITY.LOG").c_str(), 0600), 0);
  int lock = open(dir.File("KW_TALLY.LCK").c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0400);
  ASSERT_EQ(flock(lock, LOCK_EX), 0);
  std::vector<std::unique_ptr<Child>> runs;
  for (int i = 0; i < kRuns; ++i) {
    runs.push_back(std::make_unique<Child>());
    ASSERT_TRUE(runs.back()->Start(TallyIn(dir)));
  }
  for (auto& run : runs) ASSERT_TRUE(run->WaitForOutput(kProgressStart)) << run->Output();
  unlink(dir.File("KW_TALLY.LCK").c_str());  // as a run ends
  close(lock);

  std::atomic<bool> over = false;
  std::thread feeder([&] {
    for (int fed = 0; fed < kRuns && !over; ++fed) {
      usleep(55 * 1000);
      int fd = -1;
      while (!over && (fd = open(dir.File("ACTIVITY.LOG").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0) {
        usleep(1000);  // no run reads it yet
      }
      if (fd < 0) break;
      EXPECT_EQ(write(fd, kCallerLog.data(), kCallerLog.size()), static_cast<ssize_t>(kCallerLog.size()));
      close(fd);
    }
  });
  int finished = 0;
  for (auto& run : runs) {
    RunResult outcome = run->Wait(60000);
    if (FinishedInTurn(outcome)) {
      ++finished;
    } else {
      ADD_FAILURE() << outcome.console;
    }
  }
  over = true;
  feeder.join();
  EXPECT_EQ(finished, kRuns);
  EXPECT_EQ(ReportsIn(dir), ReportsAlone(log, kCallerLog));
}
