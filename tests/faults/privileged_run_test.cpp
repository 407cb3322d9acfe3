// The nightly run as root in a board that other accounts may write: nothing
// outside the board is read or written through a name those accounts
// control. A scratch file swapped for a link during the run is never
// followed, a log that is another account's link counts as missing, the
// board owner's links lead only to what it could read itself, no hard link
// or file of another account under the run's names is written, logs that
// other accounts plant are not the run's, and a pipe log needs no /dev/fd.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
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
  const ReportSet alone = ReportsAlone(log);
  TempDir outside;
  const std::string secret = "root-only secret text that must stay where it is\r\n";
  WriteFile(outside.File("secret"), secret);
  TempDir dir;
  ASSERT_EQ(mkfifo(dir.File("XFER.LOG").c_str(), 0600), 0);
  Launch launch = TallyIn(dir);
  launch.args = {"XFER.LOG"};
  Child run;
  ASSERT_TRUE(run.Start(launch));
  ASSERT_TRUE(run.WaitForOutput(kProgressStart));
  BecomesTrue([&] { return PathExists(dir.File("KW_DN.TMP")); }, 5000);
  for (const char* scratch : {"KW_UP.TMP", "KW_DN.TMP"}) {
    std::string link = dir.File(std::string(scratch) + ".swap");
    ASSERT_EQ(symlink(outside.File("secret").c_str(), link.c_str()), 0);
    ASSERT_EQ(std::rename(link.c_str(), dir.File(scratch).c_str()), 0);
  }
  {
    Writer feed = Writer::IntoFifo(dir.File("XFER.LOG"), log);
    RunResult outcome = run.Wait();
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
  RunResult run = RunTallyIn(planted);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.console.ends_with("\r\n\r\nERROR :  File FILES.LOG not found !\a\r\n\r\n\r\n")) << run.console;

  TempDir callers;
  WriteFile(callers.File("FILES.LOG"), BoardLog());
  ASSERT_EQ(symlink(outside.File("secret.log").c_str(), callers.File("ACTIVITY.LOG").c_str()), 0);
  ASSERT_EQ(lchown(callers.File("ACTIVITY.LOG").c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  run = RunTallyIn(callers);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(Contents(callers, "KW_UP10.TXT").find("System activity"), std::string::npos) << "no caller log read";

  TempDir own;
  ASSERT_EQ(symlink(outside.File("secret.log").c_str(), own.File("FILES.LOG").c_str()), 0);
  run = RunTallyIn(own);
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
  RunResult run = RunProgramWith(launch);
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
    earlier_ = WriteEarlierReports(dir_);
    ASSERT_EQ(mkfifo(dir_.File("CALLS.FIFO").c_str(), 0600), 0);
    Launch launch = TallyIn(dir_);
    launch.args = {"FILES.LOG", "CALLS.FIFO"};
    ASSERT_TRUE(run_.Start(launch));
    ASSERT_TRUE(run_.WaitForOutput(kUploadStats)) << run_.Output();
    ASSERT_TRUE(BecomesTrue([&] { return PathExists(dir_.File("KW_UP10.NEW")); }, 5000));
  }

  void ExpectEarlierReports() { EXPECT_EQ(ReportsIn(dir_), earlier_); }

  TempDir dir_;
  ReportSet earlier_;
  Child run_;
};

TEST_F(WaitingRun, SigtermRemovesTheNewReportAndTheLock) {
  kill(run_.pid(), SIGTERM);
  RunResult outcome = run_.Wait(5000);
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
    RunResult outcome = run_.Wait();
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
  RunResult outcome = RunProgramWith(next);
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
  RunResult run = RunProgramWith(launch);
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

// The board's owner links FILES.LOG and ACTIVITY.LOG to root-only files:
// root's run reads through its links only what it could read itself, so
// neither file is read, let alone published; a link of it to a file it may
// read is read.
TEST(PrivilegedRun, TheBoardOwnersLinksLeadOnlyToWhatItCouldReadItself) {
  Accounts accounts;
  KW_REQUIRE_TOOL(HaveAccounts(&accounts), "root and the accounts nobody and daemon");
  const std::string callerLog = Call("USER1") + Call("USER2") + Call("USER1");
  TempDir outside;
  ASSERT_EQ(chmod(outside.path().c_str(), 0755), 0);
  for (const char* name : {"secret.log", "open.log"}) WriteFile(outside.File(name), BoardLog());
  for (const char* name : {"secret-calls.log", "open-calls.log"}) WriteFile(outside.File(name), callerLog);
  for (const char* name : {"secret.log", "secret-calls.log"}) ASSERT_EQ(chmod(outside.File(name).c_str(), 0600), 0);
  for (const char* name : {"open.log", "open-calls.log"}) ASSERT_EQ(chmod(outside.File(name).c_str(), 0644), 0);
  auto linkLog = [&](const TempDir& board, const char* name, const char* target) {
    ASSERT_EQ(symlink(outside.File(target).c_str(), board.File(name).c_str()), 0);
    GiveTo(board.File(name), accounts.owner);
  };

  TempDir secretTransfers;
  MakeBoardOf(secretTransfers, accounts.owner, 0755);
  linkLog(secretTransfers, "FILES.LOG", "secret.log");
  RunResult run = RunProgramWith(TallyIn(secretTransfers));
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.console.ends_with("\r\n\r\nERROR :  File FILES.LOG not found !\a\r\n\r\n\r\n")) << run.console;

  TempDir secretCalls;
  MakeBoardOf(secretCalls, accounts.owner, 0755);
  WriteFile(secretCalls.File("FILES.LOG"), BoardLog());
  linkLog(secretCalls, "ACTIVITY.LOG", "secret-calls.log");
  run = RunProgramWith(TallyIn(secretCalls));
  EXPECT_EQ(run.exitCode, 0) << run.console;
  EXPECT_EQ(ReportsIn(secretCalls), ReportsAlone(BoardLog())) << "no caller log read";

  TempDir open;
  MakeBoardOf(open, accounts.owner, 0755);
  linkLog(open, "FILES.LOG", "open.log");
  linkLog(open, "ACTIVITY.LOG", "open-calls.log");
  run = RunTallyIn(open);
  EXPECT_EQ(run.exitCode, 0) << run.console;
  EXPECT_EQ(ReportsIn(open), ReportsAlone(BoardLog(), callerLog));
}

// Under the run's scratch and lock names another account plants hard links
// to files outside the board (as the kernel lets it where fs.protected_-
// hardlinks is 0, and for files of its own group), or its own files: none
// of them is written, emptied, or given another mode or group. The run makes
// its files anew and its reports are those of a board without them.
TEST(PrivilegedRun, NoFileUnderARunsNamesIsWrittenUnlessItIsTheRunsOwn) {
  Accounts accounts;
  KW_REQUIRE_TOOL(HaveAccounts(&accounts), "root and the accounts nobody and daemon");
  const char* const names[] = {"KW_UP.TMP", "KW_DN.TMP", "KW_STAT.TMP", "KW_TALLY.LCK"};
  const std::string log = BoardLog();
  const ReportSet alone = ReportsAlone(log);

  TempDir outside;
  TempDir linked;
  MakeBoardOf(linked, accounts.owner, 01777);
  WriteFile(linked.File("FILES.LOG"), log);
  GiveTo(linked.File("FILES.LOG"), accounts.owner);
  for (const char* name : names) {
    const std::string target = outside.File(name);
    WriteFile(target, std::string("outside the board: ") + name);
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);
    ASSERT_EQ(link(target.c_str(), linked.File(name).c_str()), 0);
  }
  RunResult run = RunTallyIn(linked);
  EXPECT_EQ(run.exitCode, 0) << run.console;
  EXPECT_EQ(ReportsIn(linked), alone);
  for (const char* name : names) {
    SCOPED_TRACE(name);
    struct stat st;
    ASSERT_EQ(stat(outside.File(name).c_str(), &st), 0);
    EXPECT_EQ(ReadFile(outside.File(name)), std::string("outside the board: ") + name);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(st.st_uid, 0u);
    EXPECT_EQ(st.st_gid, 0u);
  }

  TempDir planted;
  MakeBoardOf(planted, accounts.owner, 01777);
  WriteFile(planted.File("FILES.LOG"), log);
  std::vector<int> held;
  for (const char* name : {"KW_UP.TMP", "KW_DN.TMP", "KW_STAT.TMP"}) {
    WriteFile(planted.File(name), std::string("daemon's own ") + name);
    GiveTo(planted.File(name), accounts.another);
    held.push_back(open(planted.File(name).c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_GE(held.back(), 0);
  }
  run = RunTallyIn(planted);
  EXPECT_EQ(run.exitCode, 0) << run.console;
  EXPECT_EQ(ReportsIn(planted), alone);
  for (int fd : held) {
    char text[64];
    ssize_t n = pread(fd, text, sizeof text, 0);
    EXPECT_TRUE(n > 0 && std::string(text, static_cast<size_t>(n)).starts_with("daemon's own ")) << "never written";
    close(fd);
  }
}

// Entries another account (daemon) adds where others may write the board
// (nobody's) are not the run's logs: a FIFO it never writes does not hold
// root's nightly run, which has no terminal to break it off; a FILES.LOG it
// writes beside the board's own files.log does not replace it; and where
// every account may write, nothing of it is a log.
TEST(PrivilegedRun, LogsThatAnotherAccountPlantsAreNotTheRunsLogs) {
  Accounts accounts;
  KW_REQUIRE_TOOL(HaveAccounts(&accounts), "root and the accounts nobody and daemon");
  const std::string log = BoardLog();
  const std::string forged = Repeat(40, Transfer('U', "FORGED.ZIP", "FORGER"));
  struct Case {
    const char* what;
    mode_t board;
    std::function<void(const TempDir&)> plant;
    std::optional<ReportSet> reports;  // none: "File FILES.LOG not found !"
  };
  auto write = [&](const TempDir& board, const char* name, const std::string& text, const struct passwd& owner) {
    WriteFile(board.File(name), text);
    GiveTo(board.File(name), owner);
  };
  const Case cases[] = {
      {"a FIFO caller log nobody writes, in a sticky board", 01777,
       [&](const TempDir& board) {
         write(board, "FILES.LOG", log, accounts.owner);
         ASSERT_EQ(mkfifo(board.File("ACTIVITY.LOG").c_str(), 0644), 0);
         GiveTo(board.File("ACTIVITY.LOG"), accounts.another);
       },
       ReportsAlone(log)},
      {"a forged FILES.LOG beside the board's files.log, in a board its group writes", 0775,
       [&](const TempDir& board) {
         write(board, "files.log", log, accounts.owner);
         write(board, "FILES.LOG", forged, accounts.another);
       },
       ReportsAlone(log)},
      {"a forged caller log in a sticky board", 01777,
       [&](const TempDir& board) {
         write(board, "FILES.LOG", log, accounts.owner);
         write(board, "ACTIVITY.LOG", Call("FORGER"), accounts.another);
       },
       ReportsAlone(log)},
      {"only a forged FILES.LOG in a sticky board", 01777,
       [&](const TempDir& board) { write(board, "FILES.LOG", forged, accounts.another); }, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir board;
    MakeBoardOf(board, accounts.owner, c.board);
    c.plant(board);
    RunResult run = RunProgramWith(TallyIn(board), 10000);
    if (c.reports) {
      EXPECT_EQ(run.exitCode, 0) << run.console;
      EXPECT_EQ(ReportsIn(board), *c.reports);
    } else {
      EXPECT_EQ(run.exitCode, 1);
      EXPECT_TRUE(run.console.ends_with("\r\n\r\nERROR :  File FILES.LOG not found !\a\r\n\r\n\r\n")) << run.console;
    }
  }
}

}  // namespace
