// The terminal harness itself: what a pane shows, where its cursor stands
// and how its command ended must come back exactly, or the viewer's
// end-to-end tests prove nothing.
#include "tests/support/tmux_session.h"

#include <gtest/gtest.h>

#include "console/console.h"
#include "tests/support/require_tool.h"

namespace {

TEST(TmuxSession, ReadsTextColoursCursorAndExitCode) {
  KW_REQUIRE_TOOL(TmuxSession::Available(), "tmux");
  TempDir dir;
  TmuxSession tmux;
  // Terminal red (31) is DOS colour 4, bright blue (94) DOS 9, bold cyan DOS 11.
  ASSERT_TRUE(tmux.Start("printf '\\033[31mred\\033[0m \\033[94mblue\\033[0m\\n"
                         "\\033[1;36mbold\\033[0m \\342\\224\\214\\303\\237\\033[5;7H'; (exit 3)",
                         dir.path()))
      << tmux.error();
  ASSERT_EQ(tmux.WaitForExit(), 3);
  ScreenImage screen = tmux.Screen();
  EXPECT_EQ(screen.Row(1), "red blue") << screen.Dump();
  EXPECT_EQ(screen.ColourOf(1, 1, 3), kRed);
  EXPECT_EQ(screen.ColourOf(5, 1, 4), kLightBlue);
  EXPECT_EQ(screen.ColourOf(1, 1, 8), ScreenImage::kMixedColours);
  EXPECT_EQ(screen.Row(2), "bold ┌ß");  // one cell per glyph
  EXPECT_EQ(screen.ColourOf(1, 2, 4), kLightCyan);
  EXPECT_EQ(screen.At(6, 2).colour, kTerminalColour);
  EXPECT_EQ(screen.At(7, 2).glyph, "ß");
  EXPECT_EQ(tmux.Output().substr(0, 8), "\033[31mred");  // logged from the first byte
  int column = 0;
  int row = 0;
  ASSERT_TRUE(tmux.Cursor(&column, &row));
  EXPECT_EQ(column, 7);
  EXPECT_EQ(row, 5);
}

TEST(TmuxSession, RunsInTheDirectoryAndTypesKeys) {
  KW_REQUIRE_TOOL(TmuxSession::Available(), "tmux");
  TempDir dir;
  WriteFile(dir.File("here"), "");
  TmuxSession tmux;
  // The pane is exactly 80x25 and types Escape as one byte 27.
  ASSERT_TRUE(tmux.Start("ls; echo \"setting=$KW_SETTING\"; stty size; read line; "
                         "printf '%s' \"$line\" | od -An -tu1",
                         dir.path(), {"KW_SETTING=x"}))
      << tmux.error();
  ASSERT_TRUE(tmux.WaitForText("25 80")) << tmux.lastScreen().Dump();
  ASSERT_TRUE(tmux.SendKeys({"Escape", "a"}));
  ASSERT_TRUE(tmux.SendText("b;"));
  ASSERT_TRUE(tmux.SendKeys({"Enter"}));
  ASSERT_EQ(tmux.WaitForExit(), 0);
  ScreenImage screen = tmux.Screen();
  EXPECT_EQ(screen.Row(1), "here") << screen.Dump();
  EXPECT_EQ(screen.Row(2), "setting=x");
  EXPECT_TRUE(screen.Contains(" 27  97  98  59")) << screen.Dump();
}

}  // namespace
