// KW_VIEW.EXE under wine in tmux at 80x25 beside KW_VIEW in the same kind of
// terminal, on copies of one board: the menu and the three report pages cell
// by cell and colour by colour, the cursor, Esc ending with exit code 0 and
// a cleared screen, Ctrl-C with "^C" and 255; and a set with the callers'
// report, shown through -C, with the menu's fourth line and C's page. Wine gives a console program
// on a terminal a real console of the terminal's size, so this is the
// Windows console layer drawing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/every_byte.h"
#include "tests/support/test_support.h"
#include "tests/support/tmux_session.h"
#include "tests/wine/wine_support.h"

namespace {

using wine_support::WindowsBuild;

// The sample board with its reports in the folder, made with the options
// given, the upload report stamped at a known time, read as UTC by both
// builds.
void MakeBoard(const std::string& folder, const std::vector<std::string>& options = {}) {
  for (const char* log : {"FILES.LOG", "ACTIVITY.LOG"}) {
    WriteFile(folder + "/" + log, ReadFile(std::string(KW_SOURCE_DIR) + "/examples/bbs/" + log));
  }
  RunResult tally = wine_support::Run(KW_TALLY_PATH, options, folder);
  ASSERT_EQ(tally.exitCode, 0) << tally.output;
  ASSERT_TRUE(SetModificationTime(folder + "/KW_UP10.TXT", 2026, 11, 1, 2, 18, 44));
}

class WineView : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(TmuxSession::Available()) << "tmux is needed";
    build_ = wine_support::FindWindowsBuild();
    ASSERT_FALSE(build_.bin.empty());
    Prepare();
  }

  // The boards of the three reports, each viewer started in its own.
  virtual void Prepare() {
    MakeBoard(windowsBoard_.path());
    MakeBoard(linuxBoard_.path());
    StartViewers("", "");
  }

  void StartViewers(const std::string& windowsArguments, const std::string& linuxArguments) {
    ASSERT_TRUE(windows_.Start(build_.Command("KW_VIEW.EXE") + windowsArguments, windowsBoard_.path(), {"TZ=UTC"}))
        << windows_.error();
    ASSERT_TRUE(linux_.Start(KW_VIEW_PATH + linuxArguments, linuxBoard_.path(), {"TZ=UTC"})) << linux_.error();
  }

  // Both show the text (the first start under wine takes a while), and
  // then the same screen.
  void ExpectSameScreenWith(const std::string& text) {
    ASSERT_TRUE(windows_.WaitForText(text, 20000)) << windows_.lastScreen().Dump();
    ASSERT_TRUE(linux_.WaitForText(text)) << linux_.lastScreen().Dump();
    // Drawing may go on after the text shows: wait until the screens agree.
    std::string difference;
    for (int tries = 0; tries < 50; ++tries) {
      difference = wine_support::ScreenDifference(windows_, linux_);
      if (difference.empty()) return;
      windows_.WaitFor([](const ScreenImage&) { return false; }, 40);
    }
    ADD_FAILURE() << difference << "\nWindows:\n" << windows_.Screen().Dump() << "Linux:\n" << linux_.Screen().Dump();
  }

  // Until the Windows program has written nothing for a while: its redraws
  // after the keys sent are done.
  void WaitUntilQuiet() {
    size_t last = windows_.OutputSize();
    for (int quiet = 0, waited = 0; quiet < 300 && waited < 5000; waited += 50) {
      windows_.WaitFor([](const ScreenImage&) { return false; }, 50);
      size_t now = windows_.OutputSize();
      quiet = now == last ? quiet + 50 : 0;
      last = now;
    }
  }

  void SendBoth(const std::vector<std::string>& keys) {
    ASSERT_TRUE(windows_.SendKeys(keys));
    ASSERT_TRUE(linux_.SendKeys(keys));
  }

  WindowsBuild build_;
  TempDir windowsBoard_;
  TempDir linuxBoard_;
  TmuxSession windows_;
  TmuxSession linux_;
};

constexpr const char* kMenuPrompt = "Select item from menu, [ESC] to abort :";

TEST_F(WineView, TheMenuAndEveryReportPageAreTheLinuxBuildsCellForCell) {
  ExpectSameScreenWith(kMenuPrompt);
  ExpectSameScreenWith("System analyzed at 01/11/26  02:18");
  const struct {
    const char* key;
    const char* title;
  } pages[] = {{"f", "TOP 15 DOWNLOAD FILES"}, {"D", "TOP 10 DOWNLOADERS"}, {"u", "TOP 10 UPLOADERS"}};
  for (const auto& page : pages) {
    SCOPED_TRACE(page.key);
    SendBoth({page.key});
    ExpectSameScreenWith(page.title);
    ExpectSameScreenWith("Press any key to continue");
    SendBoth({"F1"});  // a key without a character returns too
    ExpectSameScreenWith(kMenuPrompt);
  }
  SendBoth({"Escape"});
  EXPECT_EQ(windows_.WaitForExit(10000), 0);
  EXPECT_EQ(linux_.WaitForExit(), 0);
  ScreenImage cleared = windows_.Screen();
  for (int row = 1; row <= ScreenImage::kRows; ++row) EXPECT_EQ(cleared.Row(row), "") << cleared.Dump();
  int column = 0, row = 0;
  ASSERT_TRUE(windows_.Cursor(&column, &row));
  EXPECT_EQ(column, 1);
  EXPECT_EQ(row, 1);
}

// A report holding every byte value: each is drawn as its glyph, the bell
// and the backspace act between glyphs, CR, LF and Ctrl-Z end lines and the
// text, on both builds alike.
TEST_F(WineView, AReportOfEveryByteValueShowsTheSameGlyphs) {
  const std::string report = EveryByteReport();
  // Written before the viewers read it: they open it when the page is asked for.
  WriteFile(windowsBoard_.File("KW_DNFIL.TXT"), report);
  WriteFile(linuxBoard_.File("KW_DNFIL.TXT"), report);
  ExpectSameScreenWith(kMenuPrompt);
  SendBoth({"f"});
  ExpectSameScreenWith("Press any key to continue");
  SendBoth({"Enter"});
  ExpectSameScreenWith(kMenuPrompt);
  SendBoth({"Escape"});
  EXPECT_EQ(windows_.WaitForExit(10000), 0);
  EXPECT_EQ(linux_.WaitForExit(), 0);
}

TEST_F(WineView, KeysWithoutAReportRedrawTheMenuAndCtrlCEndsWith255) {
  ExpectSameScreenWith(kMenuPrompt);
  SendBoth({"Left", "Home", "x", "M-a"});
  ExpectSameScreenWith(kMenuPrompt);
  // Wine makes the terminal's Ctrl-C a signal, noticed at the next screen
  // write, where a console (and the Linux build's raw terminal) has it as a
  // key, noticed at the next key read: the redraws must be over.
  WaitUntilQuiet();
  SendBoth({"C-c"});
  EXPECT_EQ(windows_.WaitForExit(10000), 255);
  EXPECT_EQ(linux_.WaitForExit(), 255);
  ExpectSameScreenWith("^C");
}

// A set with the callers' report, in a folder that each viewer is given
// with -C (a Nordic name for the Windows build, as Windows keeps it).
class WineViewOfCallers : public WineView {
 protected:
  void Prepare() override {
    const std::string windowsFolder = windowsBoard_.File(wine_support::WindowsName("BJ\x9DRN"));
    ASSERT_TRUE(std::filesystem::create_directory(windowsFolder));
    ASSERT_TRUE(std::filesystem::create_directory(linuxBoard_.File("NODE1")));
    MakeBoard(windowsFolder, {"--callers"});
    MakeBoard(linuxBoard_.File("NODE1"), {"--callers"});
    StartViewers(" -C " + wine_support::WindowsName("BJ\x9DRN"), " -C NODE1");
  }
};

TEST_F(WineViewOfCallers, TheCallersLineAndItsPageAreTheLinuxBuildsCellForCell) {
  ExpectSameScreenWith("[C]allers");
  ExpectSameScreenWith(kMenuPrompt);
  for (const char* key : {"c", "C"}) {
    SCOPED_TRACE(key);
    SendBoth({key});
    ExpectSameScreenWith("TOP 10 CALLERS");
    ExpectSameScreenWith("Press any key to continue");
    SendBoth({"x"});
    ExpectSameScreenWith(kMenuPrompt);
  }
  SendBoth({"u"});
  ExpectSameScreenWith("TOP 10 UPLOADERS");
  SendBoth({"Enter"});
  ExpectSameScreenWith(kMenuPrompt);
  SendBoth({"Escape"});
  EXPECT_EQ(windows_.WaitForExit(10000), 0);
  EXPECT_EQ(linux_.WaitForExit(), 0);
}

}  // namespace
