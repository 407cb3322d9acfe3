// KW_VIEW as a citizen of a Unix terminal: it refuses in one line what it
// cannot draw on (no terminal, TERM=dumb, a window under 80x25), follows its
// window's size, draws no colour under NO_COLOR, and Ctrl-Z and fg suspend
// and resume it with the terminal given back and taken again.
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <regex>
#include <string>
#include <thread>

#include "tests/viewer/viewer_fixture.h"

namespace {

class ViewTerminal : public ViewerTest {
 protected:
  // An interactive shell with job control, as the sysop has, that writes its
  // terminal's modes to run's file "before" and then runs a script that
  // writes its process id to "pid" and becomes the viewer; ending the line
  // with " &" starts it in the background.
  bool StartFromShell(const TempDir& run, const std::string& ending) {
    WriteFile(run.File("run.sh"), "echo $$ > '" + run.File("pid") + "'\nexec " + kViewer + "\n");
    return StartViewer("PS1='$ ' exec bash --norc --noprofile -i") && tmux_.WaitForText("$") &&
           tmux_.SendText("stty -g > '" + run.File("before") + "'; sh '" + run.File("run.sh") + "'" + ending + "\n");
  }
};

const std::string kNotATerminal = "KW_VIEW: standard input and output must be a terminal";

// Waits until the file has a line in it, as a shell's redirection leaves it.
std::string WaitForFile(const std::string& path) {
  std::string text;
  BecomesTrue([&] { return (text = ReadFile(path)).ends_with('\n'); }, 5000);
  return text;
}

bool StoppedWithin(pid_t pid, int boundMs = 3000) {
  return BecomesTrue([&] { return ProcessState(pid) == 'T'; }, boundMs);
}

TEST_F(ViewTerminal, WithoutATerminalItSaysSoInOneLineAndEndsWith1) {
  WriteReports();
  RunResult piped = RunProgram(KW_VIEW_PATH, {}, dir_.path(), "f\x1b");
  EXPECT_EQ(piped.exitCode, 1);
  EXPECT_EQ(piped.errors, kNotATerminal + "\n");
  EXPECT_EQ(piped.output, "") << "no menu text dumped";

  struct Case {
    const char* what;
    std::string command;
    std::vector<std::string> environment;
    std::string line;
  };
  const Case cases[] = {
      {"input from /dev/null", std::string(kViewer) + " < /dev/null", {}, kNotATerminal},
      {"output to a file", std::string(kViewer) + " > out", {}, kNotATerminal},
      // (tmux sets TERM for its panes itself.)
      {"TERM=dumb", "TERM=dumb " + std::string(kViewer), {}, "KW_VIEW: the terminal (TERM=dumb) cannot place the cursor"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TmuxSession terminal;
    std::vector<std::string> environment = {"TZ=UTC0"};
    environment.insert(environment.end(), c.environment.begin(), c.environment.end());
    ASSERT_TRUE(terminal.Start(c.command, dir_.path(), environment)) << terminal.error();
    EXPECT_EQ(terminal.WaitForExit(), 1);
    ExpectedScreen expected;
    expected.Put(1, 1, c.line, kTerminalColour);
    EXPECT_EQ(expected.Mismatch(terminal.Screen()), "");
    EXPECT_EQ(ReadFile(dir_.File("out")), "");
  }
}

TEST_F(ViewTerminal, AWindowUnder80x25AtStartIsRefusedBeforeAnythingIsDrawn) {
  WriteReports();
  // The pane is made 60x20 before the viewer starts.
  ASSERT_TRUE(StartViewer("while [ \"$(stty size)\" != '20 60' ]; do sleep 0.02; done; " + std::string(kViewer)));
  ASSERT_TRUE(tmux_.Resize(60, 20)) << tmux_.error();
  EXPECT_EQ(tmux_.WaitForExit(), 1);
  ExpectedScreen expected;
  expected.Put(1, 1, "KW_VIEW: the terminal is 60x20, and at least 80x25 is needed", kTerminalColour);
  EXPECT_EQ(expected.Mismatch(tmux_.Screen()), "");
  EXPECT_EQ(tmux_.Output().find('\x1b'), std::string::npos) << "drew something";
}

TEST_F(ViewTerminal, AResizedWindowGetsTheScreenAgainOrOneLineAskingFor80x25) {
  WriteReports();
  ASSERT_TRUE(StartViewer());
  const ExpectedScreen menu = MenuScreenShowing(kStamp);
  ASSERT_TRUE(Shows(menu));

  // Larger: the same screen at once, in the top-left corner.
  size_t before = tmux_.OutputSize();
  ASSERT_TRUE(tmux_.Resize(100, 30)) << tmux_.error();
  EXPECT_TRUE(Shows(menu, before));

  // Smaller: one line asking for 80x25, until the window is large enough.
  before = tmux_.OutputSize();
  ASSERT_TRUE(tmux_.Resize(60, 20)) << tmux_.error();
  ExpectedScreen request;
  request.Put(1, 1, "Please make this window at least 80x25 (it is 60x20).", kTerminalColour);
  EXPECT_TRUE(Shows(request, before));
  // Keys still work meanwhile: F shows its page unseen, a key brings the menu back.
  ASSERT_TRUE(tmux_.SendKeys({"f"}));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(request.Mismatch(tmux_.Screen()), "");

  before = tmux_.OutputSize();
  ASSERT_TRUE(tmux_.Resize(80, 25)) << tmux_.error();
  EXPECT_TRUE(Shows(PageShowing({"Top files", "FILE.ZIP       56"}), before));
  ASSERT_TRUE(Press("Enter", menu));

  // Ended while the window is small: the request line does not stay behind.
  before = tmux_.OutputSize();
  ASSERT_TRUE(tmux_.Resize(70, 25)) << tmux_.error();
  ASSERT_TRUE(tmux_.WaitFor([&](const ScreenImage& s) {
    return tmux_.OutputSize() > before && s.Contains("Please make this window at least 80x25 (it is 70x25).");
  })) << tmux_.lastScreen().Dump();
  ASSERT_TRUE(tmux_.SendKeys({"Escape"}));
  EXPECT_EQ(tmux_.WaitForExit(), 0);
  EXPECT_FALSE(tmux_.Screen().Contains("Please make")) << tmux_.lastScreen().Dump();
}

TEST_F(ViewTerminal, CtrlZSuspendsWithTheTerminalRestoredAndFgPaintsTheScreenAgain) {
  WriteReports();
  TempDir run;
  ASSERT_TRUE(StartFromShell(run, ""));
  const ExpectedScreen menu = MenuScreenShowing(kStamp);
  ASSERT_TRUE(Shows(menu));
  pid_t pid = static_cast<pid_t>(std::atoi(ReadFile(run.File("pid")).c_str()));
  ASSERT_GT(pid, 0);
  const std::string before = WaitForFile(run.File("before"));
  ASSERT_NE(before, "");

  struct Stop {
    const char* what;
    bool key;  // Ctrl-Z typed, else kill -TSTP
  };
  int round = 0;
  for (const Stop& stop : {Stop{"Ctrl-Z", true}, Stop{"kill -TSTP", false}}) {
    SCOPED_TRACE(stop.what);
    if (stop.key) {
      ASSERT_TRUE(tmux_.SendKeys({"C-z"}));
    } else {
      ASSERT_EQ(kill(pid, SIGTSTP), 0);
    }
    ASSERT_TRUE(StoppedWithin(pid)) << tmux_.Screen().Dump();
    // The shell has the terminal, in the modes it had before the viewer.
    const std::string stopped = run.File("stopped" + std::to_string(++round));
    ASSERT_TRUE(tmux_.SendText("stty -g > '" + stopped + "'\n"));
    EXPECT_EQ(WaitForFile(stopped), before);
    if (!stop.key) {
      // kill -CONT lets it go on in the background: the terminal stays the
      // shell's, in the shell's modes (the viewer would stop again at its
      // first read from it).
      ASSERT_EQ(kill(pid, SIGCONT), 0);
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      EXPECT_NE(ProcessState(pid), 'T');
      const std::string background = run.File("background");
      ASSERT_TRUE(tmux_.SendText("stty -g > '" + background + "'\n"));
      EXPECT_EQ(WaitForFile(background), before);
    }
    size_t drawn = tmux_.OutputSize();
    ASSERT_TRUE(tmux_.SendText("fg\n"));
    EXPECT_TRUE(Shows(menu, drawn));
    // Raw mode again: a single key acts at once, without a line end.
    ASSERT_TRUE(Press("f", PageShowing({"Top files", "FILE.ZIP       56"})));
    ASSERT_TRUE(Press("Escape", menu));
  }
  ASSERT_TRUE(tmux_.SendKeys({"Escape"}));
  ASSERT_TRUE(tmux_.WaitFor([](const ScreenImage& s) { return s.Row(1) == "$"; })) << tmux_.lastScreen().Dump();
  ASSERT_TRUE(tmux_.SendText("echo rc=$?\n"));
  EXPECT_TRUE(tmux_.WaitForText("rc=0")) << tmux_.lastScreen().Dump();
}

TEST_F(ViewTerminal, StartedInTheBackgroundItLeavesTheTerminalAloneUntilFg) {
  WriteReports();
  TempDir run;
  ASSERT_TRUE(StartFromShell(run, " &"));
  const std::string before = WaitForFile(run.File("before"));
  ASSERT_NE(before, "");
  const std::string pidText = WaitForFile(run.File("pid"));
  pid_t pid = static_cast<pid_t>(std::atoi(pidText.c_str()));
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(StoppedWithin(pid));  // stopped before it took the terminal's mode
  ASSERT_TRUE(tmux_.SendText("stty -g > '" + run.File("meanwhile") + "'\n"));
  EXPECT_EQ(WaitForFile(run.File("meanwhile")), before);
  ASSERT_TRUE(tmux_.SendText("fg\n"));
  const ExpectedScreen menu = MenuScreenShowing(kStamp);
  ASSERT_TRUE(Shows(menu));
  ASSERT_TRUE(Press("f", PageShowing({"Top files", "FILE.ZIP       56"})));
  ASSERT_TRUE(Press("Escape", menu));
  ASSERT_TRUE(tmux_.SendKeys({"Escape"}));
  ASSERT_TRUE(tmux_.WaitFor([](const ScreenImage& s) { return s.Row(1) == "$"; })) << tmux_.lastScreen().Dump();
}

// Where each cell of the screen stands in the terminal's own colour: no
// colour was set for it.
::testing::AssertionResult AllInTheTerminalsColour(const ScreenImage& screen) {
  for (int row = 1; row <= ScreenImage::kRows; ++row) {
    for (int column = 1; column <= ScreenImage::kColumns; ++column) {
      if (screen.At(column, row).colour != kTerminalColour) {
        return ::testing::AssertionFailure() << "a colour at (" << column << "," << row << ")";
      }
    }
  }
  return ::testing::AssertionSuccess();
}

TEST_F(ViewTerminal, NoColourIsSetUnderNoColor) {
  WriteReports();
  ASSERT_TRUE(tmux_.Start(kViewer, dir_.path(), {"TZ=UTC0", "NO_COLOR=1"})) << tmux_.error();
  ASSERT_TRUE(tmux_.WaitForText("Select item from menu"));
  EXPECT_TRUE(tmux_.Screen().Contains("System analyzed at " + std::string(kStamp)));
  EXPECT_TRUE(AllInTheTerminalsColour(tmux_.lastScreen()));
  ASSERT_TRUE(tmux_.SendKeys({"f"}));
  ASSERT_TRUE(tmux_.WaitForText("Press any key to continue"));
  EXPECT_TRUE(tmux_.lastScreen().Contains("FILE.ZIP       56"));
  EXPECT_TRUE(AllInTheTerminalsColour(tmux_.lastScreen()));
  ASSERT_TRUE(tmux_.SendKeys({"Enter"}));
  ASSERT_TRUE(tmux_.WaitForText("Select item from menu"));
  ASSERT_TRUE(tmux_.SendKeys({"Escape"}));
  EXPECT_EQ(tmux_.WaitForExit(), 0);
  EXPECT_FALSE(std::regex_search(tmux_.Output(), std::regex("\x1b\\[[0-9;]*m"))) << "a colour sequence";
}

}  // namespace
