// The two renderings of the DOS screen: exact bytes for a pipe, and terminal
// output that keeps DOS's wrap and scroll rules and never lets a data byte
// act on the terminal.
#include "tests/console/rendered_bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/screen_size.h"
#include "tests/support/every_byte.h"
#include "tests/support/seeded_bytes.h"

namespace {

// Fails unless the output is UTF-8 text without C0 or C1 controls, apart
// from the bell, the cursor moves BS and CR, and the renderer's own ESC
// sequences (CSI ... final, ESC D, ESC 7, ESC 8).
void ExpectOnlySafeBytes(const std::string& out) {
  // The index moves past one whole unit at a time: a control, an escape sequence or a character.
  // The ASSERT checks return from the function at the first failure, which keeps the later reads
  // within the string.
  size_t i = 0;
  // Converts to unsigned because char may be signed, and a byte such as 0xC3 would then be
  // negative and fail each range check.
  auto at = [&](size_t k) { return static_cast<unsigned char>(out[k]); };
  while (i < out.size()) {
    unsigned char b = at(i);
    if (b == 0x1B) {
      ASSERT_LT(i + 1, out.size());
      unsigned char next = at(i + 1);
      if (next == '[') {
        // Only digits and semicolons may stand before the final byte. A private sequence such as
        // ESC [ ? 2 5 h would fail here, so this check suits the drawn output and not
        // RestoreSequence.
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
      // Catches more than stray bytes from 0x80 up: LF, DEL and the remaining control codes also
      // fall through to this branch and fail it. C0 and C1 are refused because they can only begin
      // an overlong form.
      ASSERT_GE(b, 0xC2) << "raw byte " << int(b) << " at " << i;
      int length = b >= 0xE0 ? 3 : 2;
      ASSERT_LE(i + length, out.size());
      // Joins the payload bits to get the code point. For ø, C3 B8, that is 0x03 shifted left by
      // six plus 0x38, which makes 0xF8.
      char32_t c = b >= 0xE0 ? (b & 0x0F) : (b & 0x1F);
      for (int k = 1; k < length; ++k) {
        ASSERT_EQ(at(i + k) & 0xC0, 0x80);
        c = (c << 6) | (at(i + k) & 0x3F);
      }
      // C2 9B is well-formed UTF-8 but decodes to 0x9B, the CSI control, which some terminals
      // obey. Checking the raw bytes alone would miss it.
      EXPECT_GE(c, 0xA0u) << "C1 control encoded at " << i;
      i += length;
    }
  }
}

TEST(PlainRendering, TextIsItsGlyphsWithLineEndsAndBell) {
  RenderedBytes r(RenderMode::kPlain);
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
  RenderedBytes r(RenderMode::kPlain);
  r.WriteText(std::string(100, 'x'));
  EXPECT_EQ(*r.Pending(), std::string(100, 'x'));
  r.Pending()->clear();
  r.ClearScreen();
  r.WriteText(EveryByteBut());
  r.SyncCursor();
  EXPECT_EQ(r.Pending()->find('\x1b'), std::string::npos);
  EXPECT_EQ(r.RestoreSequence(), "");
}

TEST(TerminalRendering, BeforeTheFirstClearTextFlowsAtTheTerminalsCursor) {
  RenderedBytes r(RenderMode::kTerminal, 25);
  r.WriteText("ERROR :  F\xE1");
  r.WriteLineEnd();
  r.SyncCursor();
  EXPECT_EQ(*r.Pending(), "ERROR :  Fß\r\x1b" "D");
  EXPECT_FALSE(r.Positioned());
}

TEST(TerminalRendering, ClearHomesAndLimitsScrollingOnATallTerminal) {
  RenderedBytes exact(RenderMode::kTerminal, 25);
  exact.ClearScreen();
  EXPECT_EQ(*exact.Pending(), "\x1b[H\x1b[2J");
  EXPECT_EQ(exact.RestoreSequence(), "\x1b[?25h");

  RenderedBytes tall(RenderMode::kTerminal, 50);
  tall.ClearScreen();
  tall.SetColour(2);
  EXPECT_EQ(*tall.Pending(), "\x1b[1;25r\x1b[H\x1b[2J\x1b[22;32m");
  EXPECT_EQ(tall.RestoreSequence(), "\x1b" "7\x1b[r\x1b" "8\x1b[0m\x1b[?25h");
}

TEST(TerminalRendering, WritingInColumn80MovesToTheNextRowAtOnce) {
  RenderedBytes r(RenderMode::kTerminal, 25);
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
  RenderedBytes r(RenderMode::kTerminal, 25);
  r.ClearScreen();
  r.GotoXY(80, 22);
  r.WriteText("\xD9");
  EXPECT_EQ(r.Column(), 1);
  EXPECT_EQ(r.Row(), 23);
  EXPECT_EQ(r.Pending()->find("\x1b" "D"), std::string::npos);
}

TEST(TerminalRendering, MovingBelowRow25ScrollsOneRow) {
  RenderedBytes r(RenderMode::kTerminal, 25);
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
  RenderedBytes r(RenderMode::kTerminal, 25);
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
  RenderedBytes r(RenderMode::kTerminal, 25);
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
    RenderedBytes r(RenderMode::kTerminal, 25);
    r.SetColour(colour);
    r.SetColour(colour);  // an unchanged colour sends nothing
    EXPECT_EQ(*r.Pending(), std::string("\x1b[") + expected[colour] + "m");
  }
}

TEST(TerminalRendering, DataBytesNeverActOnTheTerminal) {
  for (bool cleared : {false, true}) {
    RenderedBytes r(RenderMode::kTerminal, 40);
    if (cleared) r.ClearScreen();
    for (int i = 0; i < 30; ++i) r.WriteText(EveryByteBut());  // wraps and scrolls
    r.SyncCursor();
    ExpectOnlySafeBytes(*r.Pending());
  }
}

TEST(TerminalRendering, AReportLineWithAnEscapeShowsItAsAGlyph) {
  RenderedBytes r(RenderMode::kTerminal, 25);
  r.ClearScreen();
  r.Pending()->clear();
  r.WriteText("a\x1b[2Jb\x9b" "1m");
  EXPECT_EQ(*r.Pending(), "a←[2Jbø1m");
  EXPECT_EQ(r.Column(), 10);
}

}  // namespace

namespace {

TEST(TerminalRendering, ARepaintDrawsTheCellsAsTheyStandWithTheirColours) {
  RenderedBytes r(RenderMode::kTerminal, 25);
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
  RenderedBytes r(RenderMode::kTerminal, 25);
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
  RenderedBytes r(RenderMode::kTerminal, 40);
  r.ClearScreen();
  r.SetColour(2);
  r.WriteText("menu");
  r.Pending()->clear();
  r.ShowSizeRequest(60, 20);
  EXPECT_EQ(*r.Pending(), "\x1b[r\x1b[0m\x1b[H\x1b[2JPlease make this window at least 80x25 (it is 60x20).");
  EXPECT_EQ(r.Cells().At(1, 1).glyph, 'm');  // the screen is kept for later
}

TEST(TerminalRendering, WithoutColoursNoColourIsEverSent) {
  RenderedBytes r(RenderMode::kTerminal, ByteDisplayOptions{.terminalRows = 25, .colours = false});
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

namespace {

// A display that draws the operations into cells as a console does: what a
// display that keeps no cells of its own (the Windows console) ends with.
class CellsDisplay : public Display {
 public:
  CellsDisplay() : cells_(kScreenRows, std::vector<ModelCell>(kScreenColumns)) {}
  void TakeScreen() override {}
  void Clear() override {
    for (auto& row : cells_) row.assign(kScreenColumns, ModelCell{});
    MoveCursor(1, 1);
  }
  void ScrollUp() override {
    cells_.erase(cells_.begin());
    cells_.emplace_back(kScreenColumns);
    MoveCursor(1, kScreenRows);
  }
  void MoveCursor(int column, int row) override {
    column_ = column;
    row_ = row;
  }
  void SetColour(int colour) override { colour_ = colour; }
  void Glyph(unsigned char byte) override {
    ASSERT_TRUE(column_ >= 1 && column_ <= kScreenColumns && row_ >= 1 && row_ <= kScreenRows)
        << "a glyph at (" << column_ << "," << row_ << ")";
    cells_[row_ - 1][column_ - 1] = {byte, colour_};
    ++column_;
  }
  void Bell() override {}
  void FlowControl(unsigned char) override { ADD_FAILURE() << "flowing text after the screen was taken"; }
  void Settle() override {}
  void Restart() override {}
  void ShowAlone(std::string_view) override {}

  const ModelCell& At(int column, int row) const { return cells_[row - 1][column - 1]; }
  int column_ = 1;
  int row_ = 1;

 private:
  std::vector<std::vector<ModelCell>> cells_;
  int colour_ = -1;
};

// Random writes, positions, colours and clears: the operations alone give
// the renderer's own cells, and once synced its cursor, so a display needs
// nothing but them; no glyph is ever drawn off the screen.
TEST(TerminalRendering, TheOperationsAloneGiveTheScreensCellsAndCursor) {
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE(seed);
    SeededBytes random(seed);
    CellsDisplay display;
    ScreenRenderer r(&display, RenderMode::kTerminal);
    r.ClearScreen();
    for (int step = 0; step < 300; ++step) {
      switch (random.Below(6)) {
        case 0: r.GotoXY(random.Below(82), random.Below(27)); break;
        case 1: r.SetColour(random.Below(16)); break;
        case 2: r.WriteLineEnd(); break;
        case 3:
          if (random.OneIn(20)) r.ClearScreen();
          break;
        default: r.WriteText(random.Run(static_cast<size_t>(random.Below(120)), true)); break;
      }
      if (random.OneIn(10)) r.SyncCursor();
    }
    r.SyncCursor();
    ASSERT_FALSE(HasFatalFailure());
    for (int row = 1; row <= kScreenRows; ++row) {
      for (int column = 1; column <= kScreenColumns; ++column) {
        const ModelCell& want = r.Cells().At(column, row);
        const ModelCell& got = display.At(column, row);
        ASSERT_EQ(got.glyph, want.glyph) << "(" << column << "," << row << ")";
        if (want.glyph != ' ') {
          ASSERT_EQ(got.colour, want.colour) << "(" << column << "," << row << ")";
        }
      }
    }
    EXPECT_EQ(display.column_, r.Column());
    EXPECT_EQ(display.row_, r.Row());
  }
}

}  // namespace
