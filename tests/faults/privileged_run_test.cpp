// The nightly run as root in a board that other accounts may write: nothing
// outside the board is read or written through a name those accounts
// control. A scratch file swapped for a link during the run is never
// followed, a log that is another account's link counts as missing, and a
// pipe log needs no /dev/fd.
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "tests/faults/faults_fixture.h"

namespace {

using namespace faults_fixture;

std::string BoardLog() {
  std::string log;
  for (int i = 0; i < 300; ++i) {
    log += Transfer(i % 3 == 0 ? 'U' : 'D', "F" + std::to_string(i % 17) + ".ZIP", "USER" + std::to_string(i % 23));
  }
  return log;
}

Reports ReportsAlone(const std::string& transferLog) {
  TempDir dir;
  WriteFile(dir.File("FILES.LOG"), transferLog);
  EXPECT_EQ(RunProgramWith(TallyIn(dir)).console, kFinishedRun);
  return ReportsIn(dir);
}

// While the run waits for its transfer log (a FIFO), its scratch files
// exist; another account renames a link to a file outside the board over
// each. The run goes on through the handles it made them with: the outside
// file is neither changed nor published, and the reports are right.
TEST(PrivilegedRun, AScratchFileSwappedForALinkIsNeverFollowed) {
  const std::string log = BoardLog();
  const Reports alone = ReportsAlone(log);
  TempDir outside;
  const std::string secret = "root-only secret text that must stay where it is\r\n";
  WriteFile(outside.File("secret"), secret);
  TempDir dir;
  ASSERT_EQ(mkfifo(dir.File("XFER.LOG").c_str(), 0600), 0);
  Launch launch = TallyIn(dir);
  launch.args = {"XFER.LOG"};
  Child run;
  ASSERT_TRUE(run.Start(launch));
  ASSERT_TRUE(run.WaitForOutput(kSorting));
  for (int waited = 0; waited < 500 && !PathExists(dir.File("KW_DN.TMP")); ++waited) usleep(10000);
  for (const char* scratch : {"KW_UP.TMP", "KW_DN.TMP"}) {
    std::string link = dir.File(std::string(scratch) + ".swap");
    ASSERT_EQ(symlink(outside.File("secret").c_str(), link.c_str()), 0);
    ASSERT_EQ(std::rename(link.c_str(), dir.File(scratch).c_str()), 0);
  }
  {
    Writer feed = Writer::IntoFifo(dir.File("XFER.LOG"), log);
    Outcome outcome = run.Wait();
    EXPECT_EQ(outcome.exitCode, 0) << outcome.console;
  }
  EXPECT_EQ(ReadFile(outside.File("secret")), secret);
  EXPECT_EQ(ReportsIn(dir), alone);
}

// FILES.LOG and ACTIVITY.LOG as links to a root-only file: made by another
// account they count as missing logs; made by root, the run's own user,
// they are read.
TEST(PrivilegedRun, ALogLinkOfAnotherAccountCountsAsMissing) {
  struct passwd* nobody = getpwnam("nobody");
  KW_REQUIRE_TOOL(nobody != nullptr && geteuid() == 0, "root and the account nobody");
  TempDir outside;
  WriteFile(outside.File("secret.log"), BoardLog());
  ASSERT_EQ(chmod(outside.File("secret.log").c_str(), 0600), 0);

  TempDir planted;
  ASSERT_EQ(symlink(outside.File("secret.log").c_str(), planted.File("FILES.LOG").c_str()), 0);
  ASSERT_EQ(lchown(planted.File("FILES.LOG").c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  Outcome run = RunProgramWith(TallyIn(planted));
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.console.ends_with("\r\n\r\nERROR :  File FILES.LOG not found !\a\r\n\r\n\r\n")) << run.console;

  TempDir callers;
  WriteFile(callers.File("FILES.LOG"), BoardLog());
  ASSERT_EQ(symlink(outside.File("secret.log").c_str(), callers.File("ACTIVITY.LOG").c_str()), 0);
  ASSERT_EQ(lchown(callers.File("ACTIVITY.LOG").c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  run = RunProgramWith(TallyIn(callers));
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(Contents(callers, "KW_UP10.TXT").find("System activity"), std::string::npos) << "no caller log read";

  TempDir own;
  ASSERT_EQ(symlink(outside.File("secret.log").c_str(), own.File("FILES.LOG").c_str()), 0);
  run = RunProgramWith(TallyIn(own));
  EXPECT_EQ(run.exitCode, 0) << run.console;
  EXPECT_EQ(ReportsIn(own), ReportsAlone(BoardLog())) << "the sysop's own link is read";
}

// Where /dev/fd and /proc/self/fd name nothing (a chroot, a mount namespace
// without /proc) a FIFO log is read like any other: nothing of the run goes
// through them.
TEST(PrivilegedRun, APipeLogNeedsNoFdLinks) {
  const std::string log = BoardLog();
  TempDir dir;
  Writer feed = Writer::IntoFifo(dir.File("XFER.FIFO"), log);
  Launch launch = TallyIn(dir);
  launch.args = {"XFER.FIFO"};
  launch.withoutFdLinks = true;
  Outcome run = RunProgramWith(launch);
  KW_REQUIRE_TOOL(run.exitCode != 125, "a mount namespace of its own (root)");
  EXPECT_EQ(run.exitCode, 0) << run.console;
  EXPECT_EQ(ReportsIn(dir), ReportsAlone(log));
}

}  // namespace
