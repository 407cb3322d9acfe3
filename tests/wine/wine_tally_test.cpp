// KW_TALLY.EXE under wine on a console (tmux at 80x25) beside KW_TALLY on a
// terminal: the screen of a run cell by cell and colour by colour, the help
// screen, a run with options and a wrong option, -q, --version, and the
// board lock: a second run shows its first progress line
// and waits, says so after a while, ends on Ctrl-C with "^C" and 255, and
// goes on once the run holding the lock has died; runs queued behind each
// other all end well; and an old report held open by a bulletin display
// keeps the whole old set.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/test_support.h"
#include "tests/support/tmux_session.h"
#include "tests/wine/wine_support.h"

namespace {

using wine_support::WindowsBuild;

class WineTally : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(TmuxSession::Available()) << "tmux is needed";
    build_ = wine_support::FindWindowsBuild();
    ASSERT_FALSE(build_.bin.empty());
    CopySampleBoard(windowsBoard_);
    CopySampleBoard(linuxBoard_);
  }

  void ExpectTheSameRun(const std::string& arguments, const std::string& lastText, int exitCode) {
    TmuxSession windows;
    TmuxSession linux;
    ASSERT_TRUE(windows.Start(build_.Command("KW_TALLY.EXE") + arguments, windowsBoard_.path())) << windows.error();
    ASSERT_TRUE(linux.Start(std::string(KW_TALLY_PATH) + arguments, linuxBoard_.path())) << linux.error();
    EXPECT_EQ(windows.WaitForExit(20000), exitCode) << windows.lastScreen().Dump();
    EXPECT_EQ(linux.WaitForExit(), exitCode);
    ASSERT_TRUE(windows.WaitForText(lastText)) << windows.lastScreen().Dump();
    std::string difference = wine_support::ScreenDifference(windows, linux);
    EXPECT_EQ(difference, "") << "Windows:\n" << windows.Screen().Dump() << "Linux:\n" << linux.Screen().Dump();
  }

  WindowsBuild build_;
  TempDir windowsBoard_;
  TempDir linuxBoard_;
};

TEST_F(WineTally, ARunAndTheHelpScreenLookAsOnLinux) {
  ExpectTheSameRun("", "DONE !", 0);
  ExpectTheSameRun(" /?", "KW_TALLY", 0);
  ExpectTheSameRun(" MISSING.LOG", "not found", 1);
}

// The options on a console: a run of a period with the callers' report and
// a title, and a wrong option's one line.
TEST_F(WineTally, ARunWithOptionsAndAWrongOptionLookAsOnLinux) {
  ExpectTheSameRun(" --since=920301 --callers '--caller-log-title=NODE 1' -q", "", 0);
  ExpectTheSameRun(" --since=920301 --callers '--caller-log-title=NODE 1'", "DONE !", 0);
  ExpectTheSameRun(" --since=261399", "is not a date", 1);
}

// -q on a console: a run that ends well draws nothing, a failure shows its
// one line alone, the name with the letters as typed whatever the console's
// code page.
TEST_F(WineTally, QuietOnAConsoleShowsOnlyAFailuresLine) {
  struct Case {
    const char* arguments;
    int exitCode;
    const char* line;
  } cases[] = {{" -q", 0, ""}, {" -q bjørn.log", 1, "KW_TALLY: BJØRN.LOG: File not found"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    TmuxSession windows;
    ASSERT_TRUE(windows.Start(build_.Command("KW_TALLY.EXE") + c.arguments, windowsBoard_.path())) << windows.error();
    EXPECT_EQ(windows.WaitForExit(20000), c.exitCode) << windows.lastScreen().Dump();
    ScreenImage screen = windows.Screen();
    EXPECT_EQ(screen.Row(1), c.line) << screen.Dump();
    for (int row = 2; row <= ScreenImage::kRows; ++row) EXPECT_EQ(screen.Row(row), "") << screen.Dump();
  }
}

// On a console --version is written as UTF-16, so the screen version's beta
// shows as "ß" whatever the console's code page.
TEST_F(WineTally, VersionOnAConsoleShowsTheScreenVersion) {
  TmuxSession windows;
  ASSERT_TRUE(windows.Start(build_.Command("KW_TALLY.EXE") + " --version", windowsBoard_.path())) << windows.error();
  EXPECT_EQ(windows.WaitForExit(20000), 0) << windows.lastScreen().Dump();
  ScreenImage screen = windows.Screen();
  EXPECT_EQ(screen.Row(1).rfind("KW_TALLY 0ß03 (Kelpwood board tools) ", 0), 0u) << screen.Dump();
  EXPECT_TRUE(screen.Contains("LICENSE.TXT")) << screen.Dump();
}

// The helper that holds the lock of a board for a while and then dies.
class LockHolder {
 public:
  LockHolder(const WindowsBuild& build, const TempDir& board, int holdMs)
      : thread_([&build, &board, holdMs] {
          wine_support::RunUnderWine(build, "windows_tests.EXE", {"--hold-board-lock", std::to_string(holdMs)},
                                     board.path());
        }) {}
  ~LockHolder() { thread_.join(); }

 private:
  std::thread thread_;
};

bool WaitForFile(const std::string& path, int boundMs) {
  for (int waited = 0; waited < boundMs; waited += 20) {
    if (PathExists(path)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

TEST_F(WineTally, ASecondRunWaitsForTheLockAndCtrlCEndsTheWait) {
  LockHolder holder(build_, windowsBoard_, 6000);
  ASSERT_TRUE(WaitForFile(windowsBoard_.File("KW_TALLY.LCK"), 15000));
  TmuxSession windows;
  ASSERT_TRUE(windows.Start(build_.Command("KW_TALLY.EXE"), windowsBoard_.path())) << windows.error();
  ASSERT_TRUE(windows.WaitForText(kProgressText, 20000)) << windows.lastScreen().Dump();
  ASSERT_TRUE(windows.WaitForText("Another run of KW_TALLY is at work", 6000)) << windows.lastScreen().Dump();
  EXPECT_FALSE(PathExists(windowsBoard_.File("KW_UP.TMP")));  // nothing made before the lock is had
  ASSERT_TRUE(windows.SendKeys({"C-c"}));
  EXPECT_EQ(windows.WaitForExit(5000), 255);
  EXPECT_TRUE(windows.WaitForText("^C")) << windows.lastScreen().Dump();
}

TEST_F(WineTally, ARunThatWaitsGoesOnOnceTheHolderHasDied) {
  auto start = std::chrono::steady_clock::now();
  {
    LockHolder holder(build_, windowsBoard_, 2500);
    ASSERT_TRUE(WaitForFile(windowsBoard_.File("KW_TALLY.LCK"), 15000));
    RunResult run = wine_support::RunUnderWine(build_, "KW_TALLY.EXE", {}, windowsBoard_.path());
    EXPECT_EQ(run.exitCode, 0) << run.output;
  }
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2500));
  RunResult linux = RunProgram(KW_TALLY_PATH, {}, linuxBoard_.path());
  ASSERT_EQ(linux.exitCode, 0);
  for (const char* report : {"KW_UP10.TXT", "KW_DN10.TXT", "KW_DNFIL.TXT"}) {
    EXPECT_EQ(ReadFile(windowsBoard_.File(report)), ReadFile(linuxBoard_.File(report))) << report;
  }
  EXPECT_FALSE(PathExists(windowsBoard_.File("KW_TALLY.LCK")));
}

// A bulletin display reads the old download report while a run publishes
// (fopen shares it for reading and writing, not for deletion): the run fails
// and the board keeps its whole old set, with nothing of the run left
// beside it; once the display has let go, the next run publishes the set.
TEST_F(WineTally, AnOldReportHeldOpenByADisplayKeepsTheWholeOldSet) {
  const std::vector<std::string> reports = {"KW_UP10.TXT", "KW_DN10.TXT", "KW_DNFIL.TXT"};
  for (const std::string& report : reports) WriteFile(windowsBoard_.File(report), "the old " + report + "\r\n");
  std::thread display([this] {
    wine_support::RunUnderWine(build_, "windows_tests.EXE", {"--hold-open", "KW_DN10.TXT", "6000"},
                               windowsBoard_.path());
  });
  ASSERT_TRUE(WaitForFile(windowsBoard_.File("KW_HOLD.TMP"), 15000));
  RunResult held = wine_support::RunUnderWine(build_, "KW_TALLY.EXE", {}, windowsBoard_.path());
  EXPECT_EQ(held.exitCode, 1) << held.output;
  EXPECT_NE(held.output.find("Could not create file statistics !"), std::string::npos) << held.output;
  for (const std::string& report : reports) {
    EXPECT_EQ(ReadFile(windowsBoard_.File(report)), "the old " + report + "\r\n") << report;
  }
  display.join();
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(windowsBoard_.path())) {
    left.push_back(entry.path().filename().string());
  }
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"ACTIVITY.LOG", "FILES.LOG", "KW_DN10.TXT", "KW_DNFIL.TXT", "KW_UP10.TXT"}));

  RunResult free = wine_support::RunUnderWine(build_, "KW_TALLY.EXE", {}, windowsBoard_.path());
  EXPECT_EQ(free.exitCode, 0) << free.output;
  ASSERT_EQ(RunProgram(KW_TALLY_PATH, {}, linuxBoard_.path()).exitCode, 0);
  for (const std::string& report : reports) {
    EXPECT_EQ(ReadFile(windowsBoard_.File(report)), ReadFile(linuxBoard_.File(report))) << report;
  }
}

// Runs queued behind a holder, and behind each other, all take the lock in
// turn and end as a run alone does: a busy lock is never a failure.
TEST_F(WineTally, RunsQueuedBehindAHolderAllEndWithZero) {
  constexpr int kQueued = 6;
  std::vector<RunResult> runs(kQueued);
  {
    LockHolder holder(build_, windowsBoard_, 2000);
    ASSERT_TRUE(WaitForFile(windowsBoard_.File("KW_TALLY.LCK"), 15000));
    std::vector<std::thread> queue;
    for (RunResult& run : runs) {
      queue.emplace_back([this, &run] { run = wine_support::RunUnderWine(build_, "KW_TALLY.EXE", {}, windowsBoard_.path()); });
    }
    for (std::thread& t : queue) t.join();
  }
  RunResult linux = RunProgram(KW_TALLY_PATH, {}, linuxBoard_.path());
  ASSERT_EQ(linux.exitCode, 0);
  for (const RunResult& run : runs) EXPECT_EQ(run.exitCode, 0) << run.output;
  for (const char* report : {"KW_UP10.TXT", "KW_DN10.TXT", "KW_DNFIL.TXT"}) {
    EXPECT_EQ(ReadFile(windowsBoard_.File(report)), ReadFile(linuxBoard_.File(report))) << report;
  }
  EXPECT_FALSE(PathExists(windowsBoard_.File("KW_TALLY.LCK")));
}

}  // namespace
