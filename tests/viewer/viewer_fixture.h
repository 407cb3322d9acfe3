// The viewer as the sysop runs it: KW_VIEW in a board directory holding the
// three reports, in an 80x25 terminal, with the screen compared cell by cell
// against what it must show.
#ifndef KW_TESTS_VIEWER_VIEWER_FIXTURE_H_
#define KW_TESTS_VIEWER_VIEWER_FIXTURE_H_

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "tests/support/require_tool.h"
#include "tests/support/test_support.h"
#include "tests/support/tmux_session.h"

// A screen as it must look: a glyph and a colour for every cell.
class ExpectedScreen {
 public:
  ExpectedScreen() : cells_(ScreenImage::kRows, std::vector<ScreenCell>(ScreenImage::kColumns)) {}

  // Places UTF-8 text from a position on, one glyph per cell.
  ExpectedScreen& Put(int column, int row, std::string_view text, int colour) {
    size_t i = 0;
    while (i < text.size()) {
      unsigned char lead = static_cast<unsigned char>(text[i]);
      size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
      ScreenCell& cell = cells_[row - 1][column - 1];
      cell.glyph = std::string(text.substr(i, length));
      cell.colour = colour;
      ++column;
      i += length;
    }
    return *this;
  }

  // Empty when the screen matches: every glyph, the colour of every
  // non-blank cell (blank cells lose theirs in a capture), and no background
  // set anywhere. Otherwise the first difference and both screens.
  std::string Mismatch(const ScreenImage& actual) const {
    for (int row = 1; row <= ScreenImage::kRows; ++row) {
      for (int column = 1; column <= ScreenImage::kColumns; ++column) {
        const ScreenCell& want = cells_[row - 1][column - 1];
        const ScreenCell& got = actual.At(column, row);
        std::string where = "(" + std::to_string(column) + "," + std::to_string(row) + ")";
        if (got.glyph != want.glyph) {
          return where + " shows \"" + got.glyph + "\", not \"" + want.glyph + "\"\n" +
                 Screens(actual);
        }
        if (got.glyph == " ") continue;
        if (got.colour != want.colour) {
          return where + " has colour " + std::to_string(got.colour) + ", not " +
                 std::to_string(want.colour) + "\n" + Screens(actual);
        }
        if (got.background != kTerminalColour) {
          return where + " has background " + std::to_string(got.background) + "\n" +
                 Screens(actual);
        }
      }
    }
    return {};
  }

 private:
  std::string Screens(const ScreenImage& actual) const {
    std::string text = "expected:\n";
    for (int row = 1; row <= ScreenImage::kRows; ++row) {
      std::string line;
      for (const ScreenCell& cell : cells_[row - 1]) line += cell.glyph;
      text += (row < 10 ? " " : "") + std::to_string(row) + "|" +
              line.substr(0, line.find_last_not_of(' ') + 1) + "\n";
    }
    return text + "actual:\n" + actual.Dump();
  }

  std::vector<std::vector<ScreenCell>> cells_;
};

inline std::string Repeat(std::string_view glyph, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += glyph;
  return text;
}

// The menu, with the analysis stamp it shows.
inline ExpectedScreen MenuScreenShowing(const std::string& stamp) {
  ExpectedScreen s;
  s.Put(1, 1, "┌" + Repeat("─", 78) + "┐", kRed);
  for (int row = 2; row <= 21; ++row) s.Put(1, row, "│", kRed).Put(80, row, "│", kRed);
  s.Put(1, 3, "├" + Repeat("─", 78) + "┤", kRed);
  s.Put(1, 20, "├" + Repeat("─", 78) + "┤", kRed);
  s.Put(1, 22, "└" + Repeat("─", 78) + "┘", kRed);
  s.Put(3, 2, "KW_VIEW Version 0ß04", kGreen);
  s.Put(44, 2, "KelpWood BBS Information utility", kGreen);
  s.Put(3, 21, "(C) KelpWood BBS - the reports are made by KW_TALLY.", kGreen);
  s.Put(22, 6, "System analyzed at " + stamp, kGreen);
  s.Put(20, 10, "[F]iles ............. ", kCyan).Put(42, 10, "[TOP-15] downloads.", kCyan);
  s.Put(20, 11, "[D]ownloaders .......", kCyan).Put(42, 11, "[TOP-10] users.", kCyan);
  s.Put(20, 12, "[U]ploaders .........", kCyan).Put(42, 12, "[TOP-10] users.", kCyan);
  s.Put(21, 10, "F", kLightMagenta).Put(21, 11, "D", kLightMagenta).Put(21, 12, "U", kLightMagenta);
  s.Put(20, 17, "Select item from menu, [ESC] to abort : ", kGreen);
  return s;
}

constexpr const char kPrompt[] = "Press any key to continue .... ";

// A report page: the given screen rows from row 1 on in cyan (as UTF-8), an
// empty row, then the prompt in yellow.
inline ExpectedScreen PageShowing(const std::vector<std::string>& rows) {
  ExpectedScreen s;
  int row = 1;
  for (const std::string& text : rows) s.Put(1, row++, text, kCyan);
  s.Put(1, row + 1, kPrompt, kYellow);
  return s;
}

class ViewerTest : public ::testing::Test {
 protected:
  // The analysis stamp of the reports WriteReports leaves.
  static constexpr const char kStamp[] = "31/12/99  23:59";

  void SetUp() override {
    KW_REQUIRE_TOOL(TmuxSession::Available(), "tmux");
  }

  // Three small reports, each with a first line of its own; the upload
  // report written at 23:59:58 on 31 December 1999 (UTC, the pane's zone).
  void WriteReports() {
    WriteReportSet(dir_, SmallReports());
    ASSERT_TRUE(SetModificationTime(dir_.File("KW_UP10.TXT"), 1999, 12, 31, 23, 59, 58));
  }

  static constexpr const char kViewer[] = "'" KW_VIEW_PATH "'";

  // Runs the shell command line (KW_VIEW by default) in the board directory.
  bool StartViewer(const std::string& command = kViewer) {
    bool started = tmux_.Start(command, dir_.path(), {"TZ=UTC0"});
    EXPECT_TRUE(started) << tmux_.error();
    return started;
  }

  // Waits until the screen is the expected one, and, when drawnAfter is
  // given, the viewer has written to the terminal since that output size:
  // so a redraw that looks like the screen before is told from no redraw.
  ::testing::AssertionResult Shows(const ExpectedScreen& expected, size_t drawnAfter = SIZE_MAX) {
    bool ok = tmux_.WaitFor([&](const ScreenImage& screen) {
      if (drawnAfter != SIZE_MAX && tmux_.OutputSize() <= drawnAfter) return false;
      return expected.Mismatch(screen).empty();
    });
    if (ok) return ::testing::AssertionSuccess();
    std::string why = expected.Mismatch(tmux_.lastScreen());
    return ::testing::AssertionFailure() << (why.empty() ? "no redraw\n" : why);
  }

  ::testing::AssertionResult CursorAt(int column, int row) {
    int c = 0;
    int r = 0;
    if (!tmux_.Cursor(&c, &r)) return ::testing::AssertionFailure() << tmux_.error();
    if (c == column && r == row) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "cursor at (" << c << "," << r << ")";
  }

  // Sends one key and waits until the viewer has drawn the expected screen
  // in answer to it.
  ::testing::AssertionResult Press(const std::string& key, const ExpectedScreen& expected) {
    size_t before = tmux_.OutputSize();
    if (!tmux_.SendKeys({key})) return ::testing::AssertionFailure() << tmux_.error();
    return Shows(expected, before) << "after " << key;
  }

  TempDir dir_;
  TmuxSession tmux_;
};

#endif  // KW_TESTS_VIEWER_VIEWER_FIXTURE_H_
