// The two programs on the board machine's own screen, a Linux virtual
// console (TERM=linux), read back from the console's cells: the frame drawn
// as lines under every locale, and each colour shown as itself after a
// bright one. A machine without a free virtual console (or a run that is not
// root's) skips these with the reason, under CI too: a device is missing,
// not a tool that CI must provide.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "tests/console/virtual_console.h"
#include "tests/support/test_support.h"

namespace {

class LinuxConsole : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!console_.Take()) GTEST_SKIP() << "no Linux virtual console to test on: " << console_.why();
    ConsoleScreen screen = console_.Screen();
    if (screen.columns() < 80 || screen.rows() < 25) {
      GTEST_SKIP() << "the virtual console is " << screen.columns() << "x" << screen.rows() << ", not 80x25";
    }
  }

  // Types the key and fails the test when the kernel refuses it.
  ::testing::AssertionResult Type(const std::string& keys) {
    if (console_.Type(keys)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << console_.why();
  }

  ::testing::AssertionResult Shows(const std::string& text) {
    if (console_.WaitForText(text)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no \"" << text << "\" on tty" << console_.number() << ":\n"
                                         << console_.last().Dump();
  }

  VirtualConsole console_;
};

struct Cell {
  int column;
  int row;
  unsigned char glyph;
  int colour;
};

std::string Describe(const Cell& c) {
  char text[64];
  snprintf(text, sizeof text, "(%d,%d) glyph 0x%02X colour %d", c.column, c.row, c.glyph, c.colour);
  return text;
}

// One failure that lists every cell that differs, with the screen.
void ExpectCells(const ConsoleScreen& screen, const std::vector<Cell>& cells) {
  std::string wrong;
  for (const Cell& want : cells) {
    const ConsoleCell& got = screen.At(want.column, want.row);
    if (got.glyph != want.glyph || got.colour != want.colour) {
      wrong += Describe({want.column, want.row, got.glyph, got.colour}) + ", not " + Describe(want) + "\n";
    }
  }
  if (!wrong.empty()) ADD_FAILURE() << wrong << screen.Dump();
}

// The menu's frame (red, in the font's line-drawing places: 0xDA ┌, 0xC4 ─,
// 0xBF ┐, 0xB3 │, 0xC3 ├, 0xB4 ┤, 0xC0 └, 0xD9 ┘), its green title and
// prompt, its cyan entries and their light magenta keys.
const std::vector<Cell> kMenuCells = {
    {1, 1, 0xDA, kRed},    {2, 1, 0xC4, kRed},   {80, 1, 0xBF, kRed},   {1, 2, 0xB3, kRed},
    {80, 2, 0xB3, kRed},   {1, 3, 0xC3, kRed},   {40, 3, 0xC4, kRed},   {80, 3, 0xB4, kRed},
    {1, 22, 0xC0, kRed},   {80, 22, 0xD9, kRed}, {3, 2, 'K', kGreen},   {22, 6, 'S', kGreen},
    {20, 10, '[', kCyan},  {21, 10, 'F', kLightMagenta},                {22, 10, ']', kCyan},
    {20, 17, 'S', kGreen},
};

TEST_F(LinuxConsole, TheViewersFrameIsLinesAndItsColoursStayThemselvesUnderEveryLocale) {
  TempDir board;
  WriteReportSet(board, SmallReports());
  const std::vector<std::vector<std::string>> locales = {
      {}, {"LANG=C"}, {"LANG=POSIX"}, {"LANG=nb_NO.ISO-8859-1"}, {"LANG=xx_YY.UTF-8"}, {"LANG=C.UTF-8"}};
  for (const std::vector<std::string>& locale : locales) {
    SCOPED_TRACE(locale.empty() ? "LANG unset" : locale[0]);
    ASSERT_TRUE(console_.Run({KW_VIEW_PATH}, board.path(), locale));
    ASSERT_TRUE(Shows("Select item from menu"));
    ExpectCells(console_.last(), kMenuCells);
    // A page in cyan with its yellow prompt, then the menu again after them.
    ASSERT_TRUE(Type("f"));
    ASSERT_TRUE(Shows("Press any key to continue"));
    ExpectCells(console_.last(), {{1, 1, 'T', kCyan}, {1, 2, 'F', kCyan}, {1, 4, 'P', kYellow}});
    ASSERT_TRUE(Type("x"));
    ASSERT_TRUE(Shows("Select item from menu"));
    ExpectCells(console_.last(), kMenuCells);
    ASSERT_TRUE(Type("\x1b"));
    EXPECT_EQ(console_.WaitForExit(), 0);
    // The console is left in its normal set: letters are letters.
    console_.Write("\x1b[Hlqk");
    ASSERT_TRUE(Shows("lqk"));
    console_.Write("\x1b" "c");
  }
}

TEST_F(LinuxConsole, TheTallysHelpIsCyanUnderItsYellowTitle) {
  TempDir board;
  ASSERT_TRUE(console_.Run({KW_TALLY_PATH, "/?"}, board.path(), {"LANG=C.UTF-8"}));
  EXPECT_EQ(console_.WaitForExit(), 0);
  ASSERT_TRUE(Shows("KW_TALLY [FilesLogName]"));
  const ConsoleScreen& screen = console_.last();
  int title = screen.RowOf("KW_TALLY.EXE  SyntaxInfo");
  int usage = screen.RowOf("KW_TALLY [FilesLogName]");
  int note = screen.RowOf("Please note");
  ASSERT_GT(title, 0) << screen.Dump();
  ExpectCells(screen, {{1, title, 'K', kYellow}, {1, usage, 'K', kCyan}, {1, note, 'P', kCyan}});
}

// The console echoes the interrupt key as "^C" (ECHOCTL, as a shell leaves
// it); the run adds only its line end.
TEST_F(LinuxConsole, CtrlCShowsOneCaretC) {
  TempDir board;
  ASSERT_EQ(mkfifo(board.File("FILES.LOG").c_str(), 0600), 0);  // the run waits for it
  ASSERT_TRUE(console_.Run({KW_TALLY_PATH}, board.path(), {"LANG=C.UTF-8"}));
  ASSERT_TRUE(Shows(kProgressText));
  usleep(300 * 1000);  // by now the run waits for the log's writer
  ASSERT_TRUE(Type("\x03"));
  EXPECT_EQ(console_.WaitForExit(), 255);
  ASSERT_TRUE(Shows("^C"));
  const ConsoleScreen& screen = console_.last();
  int row = screen.RowOf("^C");
  EXPECT_EQ(screen.Text(1, row, 5), "^C   ") << screen.Dump();
}

}  // namespace
