// The two renderings of the DOS screen: exact bytes for a pipe, and terminal
// output that keeps DOS's wrap and scroll rules and never lets a data byte
// act on the terminal.
#include "console/screen_renderer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string AllBytes() {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  return all;
}

// Fails unless the output is UTF-8 text without C0 or C1 controls, apart
// from the bell, the cursor moves BS and CR, and the renderer's own ESC
// sequences (CSI ... final, ESC D, ESC 7, ESC 8).
void ExpectOnlySafeBytes(const std::string& out) {
  size_t i = 0;
  auto at = [&](size_t k) { return static_cast<unsigned char>(out[k]); };
  while (i < out.size()) {
    unsigned char b = at(i);
    if (b == 0x1B) {
      ASSERT_LT(i + 1, out.size());
      unsigned char next = at(i + 1);
      if (next == '[') {
        size_t k = i + 2;
        while (k < out.size() && (at(k) == ';' || (at(k) >= '0' && at(k) <= '9'))) ++k;
        ASSERT_LT(k, out.size());
        ASSERT_TRUE(at(k) == 'H' || at(k) == 'J' || at(k) == 'm' || at(k) == 'r')
            << "sequence ending in " << out[k];
        i = k + 1;
      } else {
        ASSERT_TRUE(next == 'D' || next == '7' || next == '8') << "ESC " << int(next);
        i += 2;
      }
    } else if (b == 7 || b == 8 || b == 13 || (b >= 0x20 && b < 0x7F)) {
      ++i;
    } else {
      ASSERT_GE(b, 0xC2) << "raw byte " << int(b) << " at " << i;
      int length = b >= 0xE0 ? 3 : 2;
      ASSERT_LE(i + length, out.size());
      char32_t c = b >= 0xE0 ? (b & 0x0F) : (b & 0x1F);
      for (int k = 1; k < length; ++k) {
        ASSERT_EQ(at(i + k) & 0xC0, 0x80);
        c = (c << 6) | (at(i + k) & 0x3F);
      }
      EXPECT_GE(c, 0xA0u) << "C1 control encoded at " << i;
      i += length;
    }
  }
}

TEST(PlainRendering, TextIsItsGlyphsWithLineEndsAndBell) {
  ScreenRenderer r(RenderMode::kPlain);
  r.ClearScreen();
  r.SetColour(3);
  r.GotoXY(10, 10);
  r.WriteText("ver. 0\xE1" "03");
  r.WriteLineEnd();
  r.SetColour(15);
  r.WriteText("ERROR :  File X not found !\a");
  r.WriteLineEnd();
  r.WriteText(std::string("a\x1b[2J\tb\x01\x7f\x9b\x00z", 12));
  r.WriteText("\b\r\n");
  EXPECT_EQ(*r.Pending(),
            "ver. 0ß03\r\n"
            "ERROR :  File X not found !\a\r\n"
            "a←[2J○b☺⌂ø z\b\r\n");
}

TEST(PlainRendering, NeverWrapsNorWritesAnEscape) {
  ScreenRenderer r(RenderMode::kPlain);
  r.WriteText(std::string(100, 'x'));
  EXPECT_EQ(*r.Pending(), std::string(100, 'x'));
  r.Pending()->clear();
  r.ClearScreen();
  r.WriteText(AllBytes());
  r.SyncCursor();
  EXPECT_EQ(r.Pending()->find('\x1b'), std::string::npos);
  EXPECT_EQ(r.RestoreSequence(), "");
}

TEST(TerminalRendering, BeforeTheFirstClearTextFlowsAtTheTerminalsCursor) {
  ScreenRenderer r(RenderMode::kTerminal, 25);
  r.WriteText("ERROR :  F\xE1");
  r.WriteLineEnd();
  r.SyncCursor();
  EXPECT_EQ(*r.Pending(), "ERROR :  Fß\r\x1b" "D");
  EXPECT_FALSE(r.Positioned());
}

TEST(TerminalRendering, ClearHomesAndLimitsScrollingOnATallTerminal) {
  ScreenRenderer exact(RenderMode::kTerminal, 25);
  exact.ClearScreen();
  EXPECT_EQ(*exact.Pending(), "\x1b[H\x1b[2J");
  EXPECT_EQ(exact.RestoreSequence(), "\x1b[?25h");

  ScreenRenderer tall(RenderMode::kTerminal, 50);
  tall.ClearScreen();
  tall.SetColour(2);
  EXPECT_EQ(*tall.Pending(), "\x1b[1;25r\x1b[H\x1b[2J\x1b[22;32m");
  EXPECT_EQ(tall.RestoreSequence(), "\x1b" "7\x1b[r\x1b" "8\x1b[0m\x1b[?25h");
}

TEST(TerminalRendering, WritingInColumn80MovesToTheNextRowAtOnce) {
  ScreenRenderer r(RenderMode::kTerminal, 25);
  r.ClearScreen();
  r.Pending()->clear();
  r.WriteText(std::string(80, 'x'));
  EXPECT_EQ(r.Column(), 1);
  EXPECT_EQ(r.Row(), 2);
  r.WriteLineEnd();  // an 80-character line leaves an empty row
  r.WriteText("y");
  EXPECT_EQ(*r.Pending(), std::string(80, 'x') + "\x1b[3;1Hy");
  EXPECT_EQ(r.Row(), 3);
}

TEST(TerminalRendering, TheFrameCornerOnRow22DoesNotScroll) {
  ScreenRenderer r(RenderMode::kTerminal, 25);
  r.ClearScreen();
  r.GotoXY(80, 22);
  r.WriteText("\xD9");
  EXPECT_EQ(r.Column(), 1);
  EXPECT_EQ(r.Row(), 23);
  EXPECT_EQ(r.Pending()->find("\x1b" "D"), std::string::npos);
}

TEST(TerminalRendering, MovingBelowRow25ScrollsOneRow) {
  ScreenRenderer r(RenderMode::kTerminal, 25);
  r.ClearScreen();
  r.GotoXY(1, 25);
  r.Pending()->clear();
  r.WriteText("last");
  r.WriteLineEnd();
  r.WriteText("next");
  EXPECT_EQ(*r.Pending(), "\x1b[25;1Hlast\x1b[25;1H\x1b" "Dnext");
  EXPECT_EQ(r.Row(), 25);

  r.GotoXY(80, 25);  // the bottom-right cell scrolls too
  r.WriteText("z");
  EXPECT_EQ(r.Row(), 25);
  EXPECT_EQ(r.Column(), 1);
}

TEST(TerminalRendering, CursorMovesFollowDosRules) {
  ScreenRenderer r(RenderMode::kTerminal, 25);
  r.ClearScreen();
  r.GotoXY(5, 3);
  r.WriteText("\n");  // LF keeps the column
  EXPECT_EQ(r.Column(), 5);
  EXPECT_EQ(r.Row(), 4);
  r.WriteText("\b\b");
  EXPECT_EQ(r.Column(), 3);
  r.WriteText("\r\b");  // backspace stops at column 1
  EXPECT_EQ(r.Column(), 1);
  r.Pending()->clear();
  r.WriteText("\a");
  EXPECT_EQ(*r.Pending(), "\a");  // the bell rings and moves nothing
  r.WriteText("x");
  EXPECT_EQ(*r.Pending(), "\a\x1b[4;1Hx");
}

TEST(TerminalRendering, PositionsOutsideTheScreenAreIgnored) {
  ScreenRenderer r(RenderMode::kTerminal, 25);
  r.ClearScreen();
  r.GotoXY(7, 8);
  const int outside[][2] = {{0, 1}, {81, 1}, {1, 0}, {1, 26}, {-3, 5}};
  for (const auto& p : outside) r.GotoXY(p[0], p[1]);
  EXPECT_EQ(r.Column(), 7);
  EXPECT_EQ(r.Row(), 8);
}

// A normal colour ends the bold that the Linux console gives 90-97 and keeps
// through a later 30-37.
TEST(TerminalRendering, ColoursAreSgrCodesInDosOrder) {
  const char* expected[16] = {"22;30", "22;34", "22;32", "22;36", "22;31", "22;35", "22;33", "22;37",
                              "90",    "94",    "92",    "96",    "91",    "95",    "93",    "97"};
  for (int colour = 0; colour < 16; ++colour) {
    ScreenRenderer r(RenderMode::kTerminal, 25);
    r.SetColour(colour);
    r.SetColour(colour);  // an unchanged colour sends nothing
    EXPECT_EQ(*r.Pending(), std::string("\x1b[") + expected[colour] + "m");
  }
}

TEST(TerminalRendering, DataBytesNeverActOnTheTerminal) {
  for (bool cleared : {false, true}) {
    ScreenRenderer r(RenderMode::kTerminal, 40);
    if (cleared) r.ClearScreen();
    for (int i = 0; i < 30; ++i) r.WriteText(AllBytes());  // wraps and scrolls
    r.SyncCursor();
    ExpectOnlySafeBytes(*r.Pending());
  }
}

TEST(TerminalRendering, AReportLineWithAnEscapeShowsItAsAGlyph) {
  ScreenRenderer r(RenderMode::kTerminal, 25);
  r.ClearScreen();
  r.Pending()->clear();
  r.WriteText("a\x1b[2Jb\x9b" "1m");
  EXPECT_EQ(*r.Pending(), "a←[2Jbø1m");
  EXPECT_EQ(r.Column(), 10);
}

}  // namespace

namespace {

TEST(TerminalRendering, ARepaintDrawsTheCellsAsTheyStandWithTheirColours) {
  ScreenRenderer r(RenderMode::kTerminal, 25);
  r.ClearScreen();
  r.SetColour(4);
  r.WriteText("ab");
  r.GotoXY(79, 2);
  r.SetColour(14);
  r.WriteText("\xC4\xBF" "c");  // ─┐ fill row 2; the "c" wraps to row 3
  r.GotoXY(5, 25);
  r.WriteText("last");
  r.WriteLineEnd();  // scrolls: row 2 moves to row 1
  r.WriteText("  ");  // blanks are cells too, but show nothing
  r.Pending()->clear();
  r.Repaint();
  EXPECT_EQ(*r.Pending(),
            "\x1b[H\x1b[2J"
            "\x1b[1;1H" + std::string(78, ' ') + "\x1b[93m─┐"
            "\x1b[2;1Hc"
            "\x1b[24;1H    last"
            "\x1b[25;3H");
  EXPECT_EQ(r.Cells().At(1, 2).glyph, 'c');
  EXPECT_EQ(r.Cells().At(79, 1).colour, 14);
}

TEST(TerminalRendering, ARepaintKeepsScrollingToTheScreenWhateverTheWindowsHeight) {
  ScreenRenderer r(RenderMode::kTerminal, 25);
  r.WriteText("before the screen");  // not the program's screen: no repaint
  r.Repaint();
  EXPECT_EQ(*r.Pending(), "before the screen");
  r.ClearScreen();
  r.Pending()->clear();
  r.SetTerminalRows(40);
  r.Repaint();
  EXPECT_EQ(*r.Pending(), "\x1b[1;25r\x1b[H\x1b[2J\x1b[1;1H");  // no colour was ever set
  EXPECT_EQ(r.RestoreSequence(), "\x1b" "7\x1b[r\x1b" "8\x1b[?25h");
  r.Pending()->clear();
  r.SetTerminalRows(25);
  r.Repaint();
  EXPECT_EQ(*r.Pending(), "\x1b[r\x1b[H\x1b[2J\x1b[1;1H");
  EXPECT_EQ(r.RestoreSequence(), "\x1b[?25h");
}

TEST(TerminalRendering, ASmallWindowGetsOneLineAskingFor80x25) {
  ScreenRenderer r(RenderMode::kTerminal, 40);
  r.ClearScreen();
  r.SetColour(2);
  r.WriteText("menu");
  r.Pending()->clear();
  r.ShowSizeRequest(60, 20);
  EXPECT_EQ(*r.Pending(), "\x1b[r\x1b[0m\x1b[H\x1b[2JPlease make this window at least 80x25 (it is 60x20).");
  EXPECT_EQ(r.Cells().At(1, 1).glyph, 'm');  // the screen is kept for later
}

TEST(TerminalRendering, WithoutColoursNoColourIsEverSent) {
  ScreenRenderer r(RenderMode::kTerminal, RenderOptions{.terminalRows = 25, .colours = false});
  r.ClearScreen();
  for (int colour = 0; colour < 16; ++colour) {
    r.SetColour(colour);
    r.WriteText("x");
  }
  r.Repaint();
  EXPECT_EQ(r.Pending()->find('m'), std::string::npos);
  EXPECT_EQ(r.RestoreSequence(), "\x1b[?25h");
  EXPECT_EQ(r.Cells().At(16, 1).colour, 15);  // the cells keep the colours
}

}  // namespace
