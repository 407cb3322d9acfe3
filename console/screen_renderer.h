// Turns console operations into the bytes sent to standard output, in one of
// two renderings, keeping the DOS cursor (column, row) and the screen's cells
// itself. It only builds bytes; writing them out is the console's business.
#ifndef KW_CONSOLE_SCREEN_RENDERER_H_
#define KW_CONSOLE_SCREEN_RENDERER_H_

#include <string>
#include <string_view>

#include "console/output_charset.h"
#include "console/screen_model.h"

enum class RenderMode {
  kPlain,     // a file or a pipe: the text alone, no control sequence at all
  kTerminal,  // the DOS screen drawn in the terminal's top-left 80x25 cells
};

struct RenderOptions {
  int terminalRows = 0;                          // the terminal's height, 0 when unknown
  OutputCharset charset = OutputCharset::kUtf8;  // how glyphs are written to the terminal
  bool colours = true;                           // false: no colour sequence at all
};

class ScreenRenderer {
 public:
  // A terminal taller than 25 rows gets its scrolling kept to the screen's
  // 25 rows.
  explicit ScreenRenderer(RenderMode mode, int terminalRows = 0);
  ScreenRenderer(RenderMode mode, const RenderOptions& options);

  void ClearScreen();
  void GotoXY(int column, int row);
  void SetColour(int colour);
  void WriteText(std::string_view text);
  void WriteLineEnd();

  // Makes the bytes built so far complete for sending: puts the terminal's
  // cursor where the DOS cursor stands (cursor moves are made lazily) and
  // returns to the terminal's normal character set.
  void SyncCursor();

  // Paints the whole screen again from its cells, with the colours and the
  // cursor as they are, in place of whatever the terminal shows. Nothing
  // before the first clear or position: text then flows at the terminal's
  // cursor and is not the program's screen.
  void Repaint();
  // The terminal's height changed (its window was resized).
  void SetTerminalRows(int rows) { terminalRows_ = rows; }
  // Replaces what the terminal shows with one line asking for a window of
  // 80x25, for a window that has become smaller; the cells stay as they are
  // for the repaint once it is large enough again.
  void ShowSizeRequest(int columns, int rows);

  // The bytes built so far, waiting to be sent.
  std::string* Pending() { return &out_; }

  // The bytes that give the terminal back its own state at exit.
  std::string RestoreSequence() const;

  // The DOS cursor; meaningful once the screen was cleared or a position set.
  bool Positioned() const { return positioned_; }
  int Column() const { return column_; }
  int Row() const { return row_; }
  const ScreenModel& Cells() const { return model_; }

 private:
  void PutByte(unsigned char byte);
  void PutGlyph(unsigned char byte);
  void AppendGlyph(unsigned char byte);
  void AppendColour(int colour);
  void PositionCursor();
  void ShiftToNormalSet();
  void ShiftToLineDrawing();
  void Backspace();
  void CarriageReturn();
  void LineFeed();
  void ScrollUp();
  void TakeScreen();

  RenderMode mode_;
  int terminalRows_;
  OutputCharset charset_;
  bool colours_;
  std::string out_;
  ScreenModel model_;
  // Before the first clear (or position) text flows at the terminal's own
  // cursor, whose place is unknown.
  bool positioned_ = false;
  int column_ = 1;
  int row_ = 1;
  bool cursorMoved_ = false;  // the terminal's cursor lags behind the DOS one
  int colour_ = -1;           // the DOS colour; -1: never set
  int sentColour_ = -1;       // the colour the terminal was last given; -1: its own
  bool everColoured_ = false; // a colour was ever sent
  bool scrollRegionSet_ = false;
  bool lineDrawingSet_ = false;         // the DEC line-drawing set (G1) is shifted in
  bool lineDrawingDesignated_ = false;  // G1 was made the DEC line-drawing set
};

#endif  // KW_CONSOLE_SCREEN_RENDERER_H_
