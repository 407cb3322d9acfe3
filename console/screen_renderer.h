// Turns console operations into the bytes sent to standard output, in one of
// two renderings, keeping the DOS cursor (column, row) itself. It only builds
// bytes; writing them out is the console's business.
#ifndef KW_CONSOLE_SCREEN_RENDERER_H_
#define KW_CONSOLE_SCREEN_RENDERER_H_

#include <string>
#include <string_view>

enum class RenderMode {
  kPlain,     // a file or a pipe: the text alone, no control sequence at all
  kTerminal,  // the DOS screen drawn in the terminal's top-left 80x25 cells
};

class ScreenRenderer {
 public:
  // terminalRows is the terminal's height, 0 when unknown. A taller terminal
  // gets its scrolling kept to the screen's 25 rows.
  explicit ScreenRenderer(RenderMode mode, int terminalRows = 0);

  void ClearScreen();
  void GotoXY(int column, int row);
  void SetColour(int colour);
  void WriteText(std::string_view text);
  void WriteLineEnd();

  // Puts the terminal's cursor where the DOS cursor stands; due before the
  // bytes are sent, since cursor moves are made lazily.
  void SyncCursor();

  // The bytes built so far, waiting to be sent.
  std::string* Pending() { return &out_; }

  // The bytes that give the terminal back its own state at exit.
  std::string RestoreSequence() const;

  RenderMode Mode() const { return mode_; }
  // The DOS cursor; meaningful once the screen was cleared or a position set.
  bool Positioned() const { return positioned_; }
  int Column() const { return column_; }
  int Row() const { return row_; }

 private:
  void PutByte(unsigned char byte);
  void PutGlyph(unsigned char byte);
  void Backspace();
  void CarriageReturn();
  void LineFeed();
  void ScrollUp();
  void TakeScreen();

  RenderMode mode_;
  int terminalRows_;
  std::string out_;
  // Before the first clear (or position) text flows at the terminal's own
  // cursor, whose place is unknown.
  bool positioned_ = false;
  int column_ = 1;
  int row_ = 1;
  bool cursorMoved_ = false;  // the terminal's cursor lags behind the DOS one
  int colour_ = -1;            // -1: never set
  bool scrollRegionSet_ = false;
};

#endif  // KW_CONSOLE_SCREEN_RENDERER_H_
