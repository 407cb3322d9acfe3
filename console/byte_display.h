// The DOS screen's drawing as bytes: escape sequences for a terminal, or the
// text alone for a file or a pipe. It only builds the bytes; writing them
// out is the console's business.
#ifndef KW_CONSOLE_BYTE_DISPLAY_H_
#define KW_CONSOLE_BYTE_DISPLAY_H_

#include <string>
#include <string_view>

#include "console/display.h"
#include "console/output_charset.h"

struct ByteDisplayOptions {
  int terminalRows = 0;                          // the terminal's height, 0 when unknown
  OutputCharset charset = OutputCharset::kUtf8;  // how glyphs are written to the terminal
  bool colours = true;                           // false: no colour sequence at all
};

class ByteDisplay : public Display {
 public:
  // A terminal taller than 25 rows gets its scrolling kept to the screen's
  // 25 rows. Plain bytes are always UTF-8.
  explicit ByteDisplay(RenderMode mode, const ByteDisplayOptions& options = {});

  void TakeScreen() override;
  void Clear() override;
  void ScrollUp() override;
  void MoveCursor(int column, int row) override;
  void SetColour(int colour) override;
  void Glyph(unsigned char byte) override;
  void Bell() override;
  void FlowControl(unsigned char byte) override;
  void Settle() override;
  void Restart() override;
  void ShowAlone(std::string_view text) override;

  // The terminal's height changed (its window was resized).
  void SetTerminalRows(int rows) { terminalRows_ = rows; }
  // The bytes built so far, waiting to be sent.
  std::string* Pending() { return &out_; }
  // The bytes that give the terminal back its own state at exit.
  std::string RestoreSequence() const;

 private:
  void AppendColour(int colour);
  void ShiftToNormalSet();
  void ShiftToLineDrawing();

  RenderMode mode_;
  int terminalRows_;
  OutputCharset charset_;
  bool colours_;
  std::string out_;
  int sentColour_ = -1;       // the colour the terminal was last given; -1: its own
  bool everColoured_ = false; // a colour was ever sent
  bool scrollRegionSet_ = false;
  bool lineDrawingSet_ = false;         // the DEC line-drawing set (G1) is shifted in
  bool lineDrawingDesignated_ = false;  // G1 was made the DEC line-drawing set
};

#endif  // KW_CONSOLE_BYTE_DISPLAY_H_
