// The console and the signals a Unix system deals out: each signal that ends
// a program gives the terminal back first and then ends it by that signal,
// the ignored ones change nothing, Ctrl-Z gives the terminal back before the
// stop and takes it again with the screen painted anew, a hangup ends a
// program that reads keys but not one that only writes, and none of this
// waits for a terminal that has stopped reading.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "tests/console/console_child.h"

namespace {

using namespace console_child;

// What a console on a terminal of 40 rows that has set a colour writes at
// the restore: the scroll region reset around a saved cursor, the colours
// reset, the cursor shown.
const std::string kTallRestore = "\x1b" "7\x1b[r\x1b" "8\x1b[0m\x1b[?25h";

void NoCoreFiles() {
  struct rlimit none = {0, 0};
  setrlimit(RLIMIT_CORE, &none);
}

// A full-screen program (the viewer's kind): draws an "x" and waits for Esc.
void DrawAndWaitForEsc() {
  NoCoreFiles();
  ConsoleStart({.keyboard = true});
  ClearScreen();
  SetColour(14);
  WriteText("x");
  for (;;) {
    if (ReadKey() == 27) ExitProgram(0);
  }
}

// A program that only writes (the analyser's kind): draws an "x", then works
// for about a second, writing a line now and then, and ends with code 7.
void DrawAndWork() {
  NoCoreFiles();
  ConsoleStart();
  ClearScreen();
  SetColour(14);
  WriteText("x");
  ConsoleFlush();
  for (int i = 0; i < 50; ++i) {
    usleep(20 * 1000);
    if (i % 10 == 9) WriteLine("working");
    ConsoleCheckBreak();
  }
  ExitProgram(7);
}

// A program that reads keys and one that only writes.
TEST(ConsoleSignals, EverySignalThatEndsTheProgramRestoresTheTerminalFirst) {
  struct Case {
    const char* program;
    void (*body)();
    std::vector<int> signals;
  } cases[] = {
      {"reads keys", DrawAndWaitForEsc,
       {SIGTERM, SIGQUIT, SIGHUP, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGABRT, SIGTRAP, SIGSYS,
        SIGIO, SIGPWR, SIGRTMIN, SIGRTMAX}},
      {"only writes", DrawAndWork, {SIGTERM, SIGUSR1, SIGALRM}},
  };
  for (const Case& c : cases) {
    for (int signalNumber : c.signals) {
      SCOPED_TRACE(std::string(c.program) + ", signal " + std::to_string(signalNumber));
      PtyChild child(c.body, 40);
      ASSERT_NE(ReadFor(child.master, "x").find("x"), std::string::npos);
      kill(child.pid, signalNumber);
      EXPECT_EQ(WaitWithin(child.pid, 3000).signal, signalNumber);
      EXPECT_TRUE(ReadFor(child.master).ends_with(kTallRestore));
      EXPECT_TRUE(child.Cooked());
    }
  }
}

TEST(ConsoleSignals, SigintIsCtrlBreakAndSigpipeAndSigxfszAreIgnored) {
  PtyChild child(DrawAndWaitForEsc, 25);
  ASSERT_NE(ReadFor(child.master, "x").find("x"), std::string::npos);
  kill(child.pid, SIGPIPE);
  kill(child.pid, SIGXFSZ);
  EXPECT_EQ(ReadFor(child.master, "", 300), "");  // nothing happened
  kill(child.pid, SIGINT);
  EXPECT_EQ(WaitWithin(child.pid, 3000).exitCode, 255);
  EXPECT_NE(ReadFor(child.master).find("^C"), std::string::npos);
  EXPECT_TRUE(child.Cooked());
}

TEST(ConsoleSignals, CtrlZGivesTheTerminalBackAndGoingOnPaintsTheScreenAgain) {
  struct Case {
    const char* what;
    void (*body)();
  };
  const Case cases[] = {{"full screen", DrawAndWaitForEsc}, {"only writing", DrawAndWork}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PtyChild child(c.body, 40, /*ownGroup=*/true);
    ASSERT_NE(ReadFor(child.master, "x").find("x"), std::string::npos);
    kill(child.pid, SIGTSTP);
    ASSERT_TRUE(StopsWithin(child.pid, 3000));
    EXPECT_TRUE(ReadFor(child.master, kTallRestore).ends_with(kTallRestore));
    EXPECT_TRUE(child.Cooked());
    kill(child.pid, SIGCONT);
    // The whole screen from its cells: the scroll region, the cleared
    // terminal, the yellow "x", and the cursor after it.
    const std::string repaint = "\x1b[1;25r\x1b[H\x1b[2J\x1b[1;1H\x1b[93mx\x1b[1;2H";
    EXPECT_EQ(ReadFor(child.master, repaint).substr(0, repaint.size()), repaint);
    if (c.body == DrawAndWaitForEsc) {
      EXPECT_FALSE(child.Cooked());  // raw again
      Send(child.master, "\x1b");
      EXPECT_EQ(WaitWithin(child.pid, 3000).exitCode, 0);
    } else {
      EXPECT_EQ(WaitWithin(child.pid, 5000).exitCode, 7);
    }
  }
}

TEST(ConsoleSignals, AHangupEndsAFullScreenProgramButNotOneThatOnlyWrites) {
  {
    PtyChild child(DrawAndWaitForEsc, 25);
    ASSERT_NE(ReadFor(child.master, "x").find("x"), std::string::npos);
    kill(child.pid, SIGHUP);
    EXPECT_EQ(WaitWithin(child.pid, 3000).signal, SIGHUP);
    EXPECT_TRUE(child.Cooked());
  }
  {
    PtyChild child(DrawAndWork, 40);
    ASSERT_NE(ReadFor(child.master, "x").find("x"), std::string::npos);
    kill(child.pid, SIGHUP);
    RunResult outcome = WaitWithin(child.pid, 5000);
    EXPECT_EQ(outcome.signal, 0);
    EXPECT_EQ(outcome.exitCode, 7);  // the run went on to its end
    // From the hangup on it wrote nothing: no more lines, no restore.
    std::string after = ReadFor(child.master);
    EXPECT_EQ(after.find("working"), std::string::npos) << after;
    EXPECT_EQ(after.find("\x1b[r"), std::string::npos) << after;
  }
}

// A terminal that has stopped reading (a stalled ssh session): the program
// is blocked writing a long page, and still ends at once on a signal.
TEST(ConsoleSignals, ATerminalThatStoppedReadingDoesNotKeepTheProgramFromEnding) {
  struct Case {
    int signal;
    int exitCode;  // when it ends by exit instead of the signal
  };
  const Case cases[] = {{SIGTERM, -1}, {SIGQUIT, -1}, {SIGHUP, -1}, {SIGINT, 255}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.signal);
    PtyChild child([] {
      NoCoreFiles();
      ConsoleStart({.keyboard = true});
      ClearScreen();
      SetColour(3);
      for (;;) WriteLine(std::string(200, 'r'));
    }, 40);
    usleep(500 * 1000);  // the terminal's buffers are full long before this
    kill(child.pid, c.signal);
    RunResult outcome = WaitWithin(child.pid, 2000);
    if (c.exitCode >= 0) {
      EXPECT_EQ(outcome.exitCode, c.exitCode);
    } else {
      EXPECT_EQ(outcome.signal, c.signal);
    }
    EXPECT_TRUE(child.Cooked());  // set without waiting for the output to drain
  }
}

}  // namespace
