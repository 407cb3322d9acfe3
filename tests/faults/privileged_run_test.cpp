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
#include <filesystem>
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

// The run waits for its caller log (a FIFO) in the upload report, with the
// new upload report open under its temporary name. What it meets then:
// SIGTERM removes the new report and the lock file and leaves the earlier
// reports; a new report swapped for a link is never published, and the run
// says the file statistics failed; a run killed outright leaves its new
// report, which the next run removes.
class WaitingRun : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(dir_.File("FILES.LOG"), BoardLog());
    for (const char* report : {"KW_UP10.TXT", "KW_DN10.TXT", "KW_DNFIL.TXT"}) {
      WriteFile(dir_.File(report), std::string("the earlier ") + report);
    }
    ASSERT_EQ(mkfifo(dir_.File("CALLS.FIFO").c_str(), 0600), 0);
    Launch launch = TallyIn(dir_);
    launch.args = {"FILES.LOG", "CALLS.FIFO"};
    ASSERT_TRUE(run_.Start(launch));
    ASSERT_TRUE(run_.WaitForOutput(kUploadStats)) << run_.Output();
    for (int waited = 0; waited < 500 && !PathExists(dir_.File("KW_UP10.NEW")); ++waited) usleep(10000);
    ASSERT_TRUE(PathExists(dir_.File("KW_UP10.NEW")));
  }

  void ExpectEarlierReports() {
    for (const char* report : {"KW_UP10.TXT", "KW_DN10.TXT", "KW_DNFIL.TXT"}) {
      EXPECT_EQ(Contents(dir_, report), std::string("the earlier ") + report) << report;
    }
  }

  TempDir dir_;
  Child run_;
};

TEST_F(WaitingRun, SigtermRemovesTheNewReportAndTheLock) {
  kill(run_.pid(), SIGTERM);
  Outcome outcome = run_.Wait(5000);
  EXPECT_EQ(outcome.signal, SIGTERM);
  EXPECT_FALSE(PathExists(dir_.File("KW_UP10.NEW")));
  EXPECT_FALSE(PathExists(dir_.File("KW_TALLY.LCK")));
  ExpectEarlierReports();
}

TEST_F(WaitingRun, ANewReportSwappedForALinkIsNeverPublished) {
  TempDir outside;
  WriteFile(outside.File("secret"), "root's own file");
  std::string link = dir_.File("swap");
  ASSERT_EQ(symlink(outside.File("secret").c_str(), link.c_str()), 0);
  ASSERT_EQ(std::rename(link.c_str(), dir_.File("KW_UP10.NEW").c_str()), 0);
  {
    Writer feed = Writer::IntoFifo(dir_.File("CALLS.FIFO"), Call("USER1"));
    Outcome outcome = run_.Wait();
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_TRUE(outcome.console.ends_with(ErrorLines("Could not create file statistics !"))) << outcome.console;
  }
  EXPECT_EQ(ReadFile(outside.File("secret")), "root's own file");
  ExpectEarlierReports();
}

TEST_F(WaitingRun, ANewReportLeftBySigkillIsRemovedByTheNextRun) {
  kill(run_.pid(), SIGKILL);
  run_.Wait(5000);
  ASSERT_TRUE(PathExists(dir_.File("KW_UP10.NEW")));
  ExpectEarlierReports();
  std::filesystem::remove(dir_.File("FILES.LOG"));  // the next run fails at once, after its lock
  WriteFile(dir_.File("XFER.LOG"), "");
  SetReadOnly(dir_.File("KW_DN10.TXT"), true);
  Launch next = TallyIn(dir_);
  next.args = {"XFER.LOG"};
  Outcome outcome = RunProgramWith(next);
  EXPECT_EQ(outcome.exitCode, 1) << outcome.console;
  EXPECT_FALSE(PathExists(dir_.File("KW_UP10.NEW")));
}

// A new report keeps the permissions, owner and group of the one it
// replaces, as an editor does when it saves over a file.
TEST(PrivilegedRun, ANewReportKeepsTheModeAndOwnerOfTheOldOne) {
  struct passwd* nobody = getpwnam("nobody");
  KW_REQUIRE_TOOL(nobody != nullptr && geteuid() == 0, "root and the account nobody");
  TempDir dir;
  WriteFile(dir.File("FILES.LOG"), BoardLog());
  WriteFile(dir.File("KW_UP10.TXT"), "earlier");
  ASSERT_EQ(chmod(dir.File("KW_UP10.TXT").c_str(), 0644), 0);
  ASSERT_EQ(chown(dir.File("KW_UP10.TXT").c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  WriteFile(dir.File("KW_DN10.TXT"), "earlier");
  ASSERT_EQ(chmod(dir.File("KW_DN10.TXT").c_str(), 0600), 0);
  Launch launch = TallyIn(dir);
  Outcome run = RunProgramWith(launch);
  ASSERT_EQ(run.exitCode, 0) << run.console;
  struct stat up, down;
  ASSERT_EQ(stat(dir.File("KW_UP10.TXT").c_str(), &up), 0);
  ASSERT_EQ(stat(dir.File("KW_DN10.TXT").c_str(), &down), 0);
  EXPECT_EQ(up.st_mode & 07777, 0644u);
  EXPECT_EQ(up.st_uid, nobody->pw_uid);
  EXPECT_EQ(up.st_gid, nobody->pw_gid);
  EXPECT_EQ(down.st_mode & 07777, 0600u);
  EXPECT_NE(Contents(dir, "KW_UP10.TXT"), "earlier");
}

}  // namespace
