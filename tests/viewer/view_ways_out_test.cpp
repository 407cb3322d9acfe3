// Every way KW_VIEW can be ended other than Esc: a signal, Ctrl-C on a
// report page, and its terminal going away. Afterwards the process has ended,
// nothing of it is left spinning, and a terminal that is still there has its
// settings and colours back as they were.
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "tests/console/console_child.h"
#include "tests/viewer/viewer_fixture.h"

namespace {

using ViewWaysOut = ViewerTest;

// The viewer started through a script that first notes its process id; the
// exec keeps that id for the viewer.
std::string ViewerNotingItsPid(const TempDir& dir, const std::string& prefix = "") {
  WriteFile(dir.File("run.sh"), "echo $$ > '" + dir.File("pid") + "'\nexec '" KW_VIEW_PATH "'\n");
  return prefix + "sh '" + dir.File("run.sh") + "'";
}

pid_t NotedPid(const TempDir& dir) { return static_cast<pid_t>(std::atoi(ReadFile(dir.File("pid")).c_str())); }

// Ended: no such process, or one that has ended and waits to be reaped.
bool HasEnded(pid_t pid) {
  char state = ProcessState(pid);
  return state == 'Z' || state == 'X' || state == '?';
}

bool EndsWithin(pid_t pid, int boundMs) {
  return BecomesTrue([&] { return HasEnded(pid); }, boundMs);
}

// The page of the files report WriteReports leaves.
ExpectedScreen FilesPage() { return PageShowing({"Top files", "FILE.ZIP       56"}); }

TEST_F(ViewWaysOut, SignalsAndCtrlCEndItWithTheTerminalAsItWas) {
  struct Case {
    const char* what;
    bool onPage;     // on the files report's page, else at the menu
    int signal;      // sent to the viewer; 0: Ctrl-C is typed
    int exitStatus;  // as the shell sees it
  };
  const Case cases[] = {
      {"SIGTERM at the menu", false, SIGTERM, 128 + SIGTERM},
      {"SIGHUP on a report page", true, SIGHUP, 128 + SIGHUP},
      {"SIGQUIT at the menu", false, SIGQUIT, 128 + SIGQUIT},
      {"SIGINT on a report page", true, SIGINT, 255},
      {"Ctrl-C on a report page", true, 0, 255},
  };
  WriteReports();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir run;
    TmuxSession terminal;
    const std::string command = "ulimit -c 0; stty -g > '" + run.File("before") + "'; " + ViewerNotingItsPid(run) +
                                "; rc=$?; stty -g > '" + run.File("after") + "'; printf after; (exit $rc)";
    ASSERT_TRUE(terminal.Start(command, dir_.path(), {"TZ=UTC0"})) << terminal.error();
    const ExpectedScreen menu = MenuScreenShowing(kStamp);
    ASSERT_TRUE(terminal.WaitFor([&](const ScreenImage& s) { return menu.Mismatch(s).empty(); }))
        << menu.Mismatch(terminal.lastScreen());
    if (c.onPage) {
      const ExpectedScreen page = FilesPage();
      ASSERT_TRUE(terminal.SendKeys({"f"}));
      ASSERT_TRUE(terminal.WaitFor([&](const ScreenImage& s) { return page.Mismatch(s).empty(); }))
          << page.Mismatch(terminal.lastScreen());
    }
    pid_t pid = NotedPid(run);
    ASSERT_GT(pid, 0);
    if (c.signal != 0) {
      ASSERT_EQ(kill(pid, c.signal), 0);
    } else {
      ASSERT_TRUE(terminal.SendKeys({"C-c"}));
    }
    EXPECT_EQ(terminal.WaitForExit(), c.exitStatus);
    EXPECT_TRUE(EndsWithin(pid, 1000));
    EXPECT_NE(ReadFile(run.File("before")), "");
    EXPECT_EQ(ReadFile(run.File("after")), ReadFile(run.File("before")));
    // What the shell writes next comes in the terminal's own colour.
    ASSERT_TRUE(terminal.WaitForText("after")) << terminal.lastScreen().Dump();
    const ScreenImage& screen = terminal.lastScreen();
    for (int row = 1; row <= ScreenImage::kRows; ++row) {
      for (int column = 1; column <= ScreenImage::kColumns - 4; ++column) {
        if (screen.Text(column, row, 5) == "after") {
          EXPECT_EQ(screen.ColourOf(column, row, 5), kTerminalColour);
        }
      }
    }
  }
}

TEST_F(ViewWaysOut, ItEndsWhenItsTerminalGoesAway) {
  struct Case {
    const char* what;
    const char* prefix;  // of the viewer's command
    bool onPage;
  };
  // In a session of its own the viewer gets no hangup signal when the
  // terminal goes: the failed reads alone must end it.
  const Case cases[] = {
      {"at the menu, hung up", "", false},
      {"on a report page, without a hangup signal", "setsid ", true},
  };
  WriteReports();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir run;
    auto terminal = std::make_unique<TmuxSession>();
    ASSERT_TRUE(terminal->Start(ViewerNotingItsPid(run, c.prefix), dir_.path(), {"TZ=UTC0"})) << terminal->error();
    const ExpectedScreen wanted = c.onPage ? FilesPage() : MenuScreenShowing(kStamp);
    if (c.onPage) {
      const ExpectedScreen menu = MenuScreenShowing(kStamp);
      ASSERT_TRUE(terminal->WaitFor([&](const ScreenImage& s) { return menu.Mismatch(s).empty(); }));
      ASSERT_TRUE(terminal->SendKeys({"f"}));
    }
    ASSERT_TRUE(terminal->WaitFor([&](const ScreenImage& s) { return wanted.Mismatch(s).empty(); }))
        << wanted.Mismatch(terminal->lastScreen());
    pid_t pid = NotedPid(run);
    ASSERT_GT(pid, 0);
    ASSERT_FALSE(HasEnded(pid));
    terminal.reset();  // the terminal and everything in it goes away
    EXPECT_TRUE(EndsWithin(pid, 3000));
    if (!HasEnded(pid)) kill(pid, SIGKILL);
  }
}

// A terminal that has stopped reading (a stalled ssh session) while the
// viewer writes a long page: a signal still ends it at once.
TEST_F(ViewWaysOut, ASignalEndsItWhileItsTerminalHasStoppedReading) {
  WriteReports();
  // A page of 64 KiB of line drawing: about 190 KiB of UTF-8, far more than
  // a pseudo-terminal holds unread.
  std::string page;
  while (page.size() < 64 * 1024) page += std::string(78, '\xC4') + "\r\n";
  WriteFile(dir_.File("KW_DNFIL.TXT"), page);
  struct Case {
    int signal;
    int exitCode;  // -1: ended by the signal
  };
  for (const Case& c : {Case{SIGTERM, -1}, Case{SIGQUIT, -1}, Case{SIGINT, 255}}) {
    SCOPED_TRACE(c.signal);
    console_child::ProgramOnATerminal viewer(KW_VIEW_PATH, dir_.path(),
                                             {"TZ=UTC0", "LC_ALL=C.UTF-8", "TERM=xterm"});
    ASSERT_GT(viewer.pid, 0);
    ASSERT_NE(console_child::ReadFor(viewer.master, "[ESC] to abort").find("[ESC] to abort"), std::string::npos);
    console_child::Send(viewer.master, "f");
    usleep(500 * 1000);  // nothing more is read from here on
    ASSERT_FALSE(HasEnded(viewer.pid));
    kill(viewer.pid, c.signal);
    RunResult outcome = console_child::WaitWithin(viewer.pid, 2000);
    if (c.exitCode >= 0) {
      EXPECT_EQ(outcome.exitCode, c.exitCode);
    } else {
      EXPECT_EQ(outcome.signal, c.signal);
    }
  }
}

}  // namespace
