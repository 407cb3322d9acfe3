// The DOS screen behind the console's operations: it keeps the DOS cursor
// (column, row), the colour and the screen's cells, applies the DOS rules
// (column 80 moves to the next row at once, row 25 scrolls, BS, CR, LF, the
// bell) and draws what results on a display (display.h), bytes or cells.
#ifndef KW_CONSOLE_SCREEN_RENDERER_H_
#define KW_CONSOLE_SCREEN_RENDERER_H_

#include <string_view>

#include "console/display.h"
#include "console/screen_model.h"

class ScreenRenderer {
 public:
  // Plain: clearing, positions and colours are not drawn, and the text
  // flows as the display's own.
  ScreenRenderer(Display* display, RenderMode mode) : display_(display), mode_(mode) {}
  // Draws on another display from now on (one that shows nothing, while the
  // window is too small); the cells go on as they are.
  void SetDisplay(Display* display) { display_ = display; }

  void ClearScreen();
  void GotoXY(int column, int row);
  void SetColour(int colour);
  void WriteText(std::string_view text);
  void WriteLineEnd();

  // Makes what was drawn so far complete for showing: puts the display's
  // cursor where the DOS cursor stands (cursor moves are made lazily).
  void SyncCursor();

  // Paints the whole screen again from its cells, with the colours and the
  // cursor as they are, in place of whatever the display shows. Nothing
  // before the first clear or position: text then flows at the terminal's
  // cursor and is not the program's screen.
  void Repaint();
  // Replaces what the display shows with one line asking for a window of
  // 80x25, for a window that has become smaller; the cells stay as they are
  // for the repaint once it is large enough again.
  void ShowSizeRequest(int columns, int rows);

  // The DOS cursor; meaningful once the screen was cleared or a position set.
  bool Positioned() const { return positioned_; }
  int Column() const { return column_; }
  int Row() const { return row_; }
  const ScreenModel& Cells() const { return model_; }

 private:
  void PutByte(unsigned char byte);
  void PutGlyph(unsigned char byte);
  void PositionCursor();
  void Backspace();
  void CarriageReturn();
  void LineFeed();
  void ScrollUp();
  void TakeScreen();

  Display* display_;
  RenderMode mode_;
  ScreenModel model_;
  // Before the first clear (or position) text flows at the terminal's own
  // cursor, whose place is unknown.
  bool positioned_ = false;
  int column_ = 1;
  int row_ = 1;
  bool cursorMoved_ = false;  // the display's cursor lags behind the DOS one
  int colour_ = -1;           // the DOS colour; -1: never set
};

#endif  // KW_CONSOLE_SCREEN_RENDERER_H_
