// The two programs run as a user runs them, meeting the signals and limits a
// Unix system deals out: each ends the way it is meant to, or goes on.
#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <termios.h>

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "tests/analyser/tally_fixture.h"
#include "tests/console/console_child.h"
#include "tests/support/test_support.h"

namespace {

using console_child::ProgramOnATerminal;
using console_child::ReadFor;
using console_child::WaitWithin;
using tally_fixture::Transfer;

// Forty users: the user scratch files take 2560 bytes each.
std::string FortyUsers() {
  std::string transfers;
  for (int u = 0; u < 40; ++u) transfers += Transfer('U', "A.ZIP", "USER" + std::to_string(u));
  return transfers;
}

TEST(TallySignals, AFileSizeLimitFailsTheWriteAndThePhaseSaysSo) {
  TempDir board;
  WriteFile(board.File("FILES.LOG"), FortyUsers());
  // A real limit set by the shell, with SIGXFSZ at its default action.
  RunResult run = RunProgram("/bin/sh", {"-c", "trap - XFSZ; ulimit -f 2; exec '" KW_TALLY_PATH "'"}, board.path());
  EXPECT_EQ(run.signal, 0) << "ended by a signal";
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.output.find("ERROR :  Could not create temporary files !"), std::string::npos) << run.output;
}

// The transfer log is a FIFO, so the run waits in its first phase until the
// test writes the log; the hangup comes while it waits.
TEST(TallySignals, AHangupLetsTheRunGoOnToItsEndWritingNowhere) {
  for (bool sessionGoes : {false, true}) {
    SCOPED_TRACE(sessionGoes ? "the terminal goes away" : "kill -HUP");
    TempDir board;
    ASSERT_EQ(mkfifo(board.File("FILES.LOG").c_str(), 0600), 0);
    ProgramOnATerminal tally(KW_TALLY_PATH, board.path());
    ASSERT_GT(tally.pid, 0);
    ASSERT_NE(ReadFor(tally.master, kProgressText).find(kProgressText), std::string::npos);
    if (sessionGoes) {
      close(tally.master);
      tally.master = -1;
    } else {
      kill(tally.pid, SIGHUP);
    }
    usleep(100 * 1000);
    // The run holds the FIFO open for reading, unless it has ended.
    int log = -1;
    for (int tries = 0; tries < 100 && log < 0; ++tries) {
      log = open(board.File("FILES.LOG").c_str(), O_WRONLY | O_NONBLOCK);
      if (log < 0) usleep(20 * 1000);
    }
    ASSERT_GE(log, 0) << "the run no longer reads its log";
    fcntl(log, F_SETFL, 0);
    std::string transfers = FortyUsers() + Transfer('D', "B.ZIP", "USER1");
    ASSERT_EQ(write(log, transfers.data(), transfers.size()), static_cast<ssize_t>(transfers.size()));
    close(log);
    RunResult outcome = WaitWithin(tally.pid, 10000);
    EXPECT_EQ(outcome.signal, 0);
    EXPECT_EQ(outcome.exitCode, 0);
    for (const char* report : {"KW_UP10.TXT", "KW_DN10.TXT", "KW_DNFIL.TXT"}) {
      EXPECT_NE(ReadFile(board.File(report)), "") << report;
    }
    for (const char* scratch : {"KW_UP.TMP", "KW_DN.TMP", "KW_STAT.TMP"}) {
      EXPECT_FALSE(PathExists(board.File(scratch))) << scratch;
    }
    if (!sessionGoes) {
      std::string after = ReadFor(tally.master);
      EXPECT_EQ(after.find("DONE"), std::string::npos) << "written after the hangup: " << after;
    }
  }
}

// Ctrl-C typed in a terminal that echoes control keys (a shell leaves it so)
// shows "^C" once: the terminal's echo, then the run's line end. Where the
// terminal echoes no "^C" (no ECHOCTL, or a SIGINT sent by another program)
// the run writes it.
TEST(TallySignals, CtrlCShowsOneCaretCWhoeverEchoesIt) {
  struct Case {
    const char* what;
    bool echoControl;
    bool typed;
  };
  const Case cases[] = {
      {"typed, the terminal echoes ^C", true, true},
      {"typed, the terminal echoes no control keys", false, true},
      {"kill -INT", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir board;
    ASSERT_EQ(mkfifo(board.File("FILES.LOG").c_str(), 0600), 0);  // the run waits for it
    ProgramOnATerminal tally(KW_TALLY_PATH, board.path());
    ASSERT_GT(tally.pid, 0);
    std::string output = ReadFor(tally.master, kProgressText);
    ASSERT_NE(output.find(kProgressText), std::string::npos) << output;
    usleep(300 * 1000);  // by now the run waits for the log's writer
    struct termios mode;
    ASSERT_EQ(tcgetattr(tally.master, &mode), 0);
    EXPECT_TRUE(mode.c_lflag & ECHOCTL) << "the terminal's own setting";
    if (!c.echoControl) mode.c_lflag &= ~static_cast<tcflag_t>(ECHOCTL);
    ASSERT_EQ(tcsetattr(tally.master, TCSANOW, &mode), 0);
    if (c.typed) {
      ASSERT_EQ(write(tally.master, "\x03", 1), 1);
    } else {
      kill(tally.pid, SIGINT);
    }
    RunResult outcome = WaitWithin(tally.pid, 5000);
    EXPECT_EQ(outcome.exitCode, 255);
    std::string end = ReadFor(tally.master);
    size_t first = end.find("^C");
    ASSERT_NE(first, std::string::npos) << end;
    EXPECT_EQ(end.find("^C", first + 1), std::string::npos) << end;
    // The line end on the screen the run keeps: the cursor to column 1 of the next row.
    EXPECT_TRUE(std::regex_search(end.substr(first), std::regex("^\\^C\x1b\\[[0-9]+;1H"))) << end;
  }
}

}  // namespace
