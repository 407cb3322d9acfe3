// KW_VIEW.EXE under wine in tmux at 80x25 beside KW_VIEW in the same kind of
// terminal, on copies of one board: the menu and the three report pages cell
// by cell and colour by colour, the cursor, Esc ending with exit code 0 and
// a cleared screen, Ctrl-C with "^C" and 255. Wine gives a console program
// on a terminal a real console of the terminal's size, so this is the
// Windows console layer drawing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/every_byte.h"
#include "tests/support/test_support.h"
#include "tests/support/tmux_session.h"
#include "tests/wine/wine_support.h"

namespace {

using wine_support::WindowsBuild;

// The sample board with its reports, the upload report stamped at a known
// time, read as UTC by both builds.
void MakeBoard(const TempDir& dir) {
  CopySampleBoard(dir);
  RunResult tally = RunProgram(KW_TALLY_PATH, {}, dir.path());
  ASSERT_EQ(tally.exitCode, 0) << tally.output;
  ASSERT_TRUE(SetModificationTime(dir.File("KW_UP10.TXT"), 2026, 11, 1, 2, 18, 44));
}

class WineView : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(TmuxSession::Available()) << "tmux is needed";
    build_ = wine_support::FindWindowsBuild();
    ASSERT_FALSE(build_.bin.empty());
    MakeBoard(windowsBoard_);
    MakeBoard(linuxBoard_);
    ASSERT_TRUE(windows_.Start(build_.Command("KW_VIEW.EXE"), windowsBoard_.path(), {"TZ=UTC"})) << windows_.error();
    ASSERT_TRUE(linux_.Start(KW_VIEW_PATH, linuxBoard_.path(), {"TZ=UTC"})) << linux_.error();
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

}  // namespace
