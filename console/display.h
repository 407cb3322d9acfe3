// What the DOS screen is drawn on: the few operations the screen renderer
// (screen_renderer.h) turns the console's writes into once the DOS rules
// have placed them. A terminal, a file and a pipe take them as bytes
// (byte_display.h); the Windows console draws them as cells through its API
// (terminal_win32.cpp).
//
// Positions are the DOS screen's, from (1,1). Before TakeScreen text flows
// at the terminal's own cursor, which the terminal moves and wraps itself;
// from then on the renderer places the cursor and never lets a glyph go past
// column 80 or below row 25.
#ifndef KW_CONSOLE_DISPLAY_H_
#define KW_CONSOLE_DISPLAY_H_

#include <string_view>

enum class RenderMode {
  kPlain,     // a file or a pipe: the text alone, no cursor placing, no colour
  kTerminal,  // the DOS screen drawn in the terminal's top-left 80x25 cells
};

class Display {
 public:
  virtual ~Display() = default;

  // The screen is the program's from now on; the cursor is to be placed.
  virtual void TakeScreen() = 0;
  // Every cell blank, the cursor at (1,1).
  virtual void Clear() = 0;
  // Rows 2-25 move up one row and row 25 becomes blank; the cursor at (1,25).
  virtual void ScrollUp() = 0;
  virtual void MoveCursor(int column, int row) = 0;
  // The foreground of the glyphs that follow, 0-15; -1: the terminal's own.
  virtual void SetColour(int colour) = 0;
  // A code-page-865 byte's glyph at the cursor, which moves one cell on.
  virtual void Glyph(unsigned char byte) = 0;
  virtual void Bell() = 0;
  // Before the screen is taken: a backspace, carriage return or line feed
  // at the terminal's own cursor.
  virtual void FlowControl(unsigned char byte) = 0;
  // What was drawn is complete and shown as it stands, the cursor included.
  virtual void Settle() = 0;
  // Before the screen is painted again: another program may have used the
  // terminal meanwhile, so what was known of its state no longer holds.
  virtual void Restart() = 0;
  // All that is shown replaced by one line of ASCII text in the terminal's
  // own colours.
  virtual void ShowAlone(std::string_view text) = 0;
};

#endif  // KW_CONSOLE_DISPLAY_H_
