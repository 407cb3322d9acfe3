// Two KW_TALLY runs in one board directory at once: the second waits for the
// first, and each leaves the reports it would leave alone. The runs' transfer
// logs are FIFOs fed by the test, so that the test decides when each run can
// go on, and no timing decides what is checked.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <filesystem>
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

// True while some process holds the board's lock.
bool LockHeld(const TempDir& dir) {
  int fd = open(dir.File("KW_TALLY.LCK").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool held = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  close(fd);
  return held;
}

bool BecomesTrue(const std::function<bool()>& test, int boundMs = 10000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
  while (!test()) {
    if (MillisecondsLeft(end) == 0) return false;
    usleep(10 * 1000);
  }
  return true;
}

const std::string kWaitNotice = "Another run of KW_TALLY is at work in this board; waiting for it ....\r\n";

// A run's console when it waited long enough to say so.
std::string AfterTheWait(const std::string& console) { return kSorting + kWaitNotice + console.substr(kSorting.size()); }

Launch RunOn(const TempDir& dir, const std::string& transferLog) {
  Launch launch = TallyIn(dir);
  launch.args = {transferLog};
  return launch;
}

TEST(TwoRuns, TheSecondWaitsForTheFirstAndEachReportsAsAlone) {
  const std::string logA = BoardLog("A", 30);
  const std::string logB = BoardLog("B", 20);
  const Reports aloneA = ReportsAlone(logA, kCallerLog);
  const Reports aloneB = ReportsAlone(logB, kCallerLog);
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
  Outcome run = waiting.Wait();
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.console, AfterTheWait(kFinishedRun));
  EXPECT_EQ(ReportsIn(dir), ReportsAlone(log, kCallerLog));

  EXPECT_FALSE(PathExists(dir.File("KW_TALLY.LCK"))) << "the run removes its lock file";

  lock = open(dir.File("KW_TALLY.LCK").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_EQ(flock(lock, LOCK_EX), 0);
  Child interrupted;
  ASSERT_TRUE(interrupted.Start(TallyIn(dir)));
  ASSERT_TRUE(interrupted.WaitForOutput(kSorting));
  EXPECT_TRUE(interrupted.StaysRunningFor(300));
  kill(interrupted.pid(), SIGINT);
  run = interrupted.Wait(10000);
  EXPECT_EQ(run.exitCode, 255);
  EXPECT_EQ(run.console, kSorting + "^C\r\n");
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
  EXPECT_EQ(lockFile.st_mode & 0777, 0600u) << "only the owner may write a board of mode 0755";
  {
    Writer feed = Writer::IntoFifo(dir.File("A.LOG"), log);
    Outcome outcome = run.Wait(20000);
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
  // The build folder may be closed to other accounts: the owner runs a copy
  // of the program from a folder it may enter.
  TempDir programs;
  ASSERT_EQ(chmod(programs.path().c_str(), 0755), 0);
  std::filesystem::copy_file(KW_TALLY_PATH, programs.File("KW_TALLY"));
  ASSERT_EQ(chmod(programs.File("KW_TALLY").c_str(), 0755), 0);
  Launch asOwner = TallyIn(unlisted, programs.File("KW_TALLY"));
  asOwner.user = nobody->pw_uid;
  Outcome outcome = RunProgramWith(asOwner);
  EXPECT_EQ(outcome.exitCode, 0) << outcome.console;
  EXPECT_EQ(outcome.console, kFinishedRun);
  ASSERT_EQ(chmod(unlisted.path().c_str(), 0755), 0);
  EXPECT_NE(Contents(unlisted, "KW_UP10.TXT"), "<none>");
}

}  // namespace
