// The screen renderer drawing into bytes, the pair the console makes for a
// terminal, a file or a pipe: the console's operations on one side, the
// bytes they send on the other.
#ifndef KW_TESTS_CONSOLE_RENDERED_BYTES_H_
#define KW_TESTS_CONSOLE_RENDERED_BYTES_H_

#include <string>
#include <string_view>

#include "console/byte_display.h"
#include "console/screen_renderer.h"

class RenderedBytes {
 public:
  explicit RenderedBytes(RenderMode mode, int terminalRows = 0)
      : RenderedBytes(mode, ByteDisplayOptions{.terminalRows = terminalRows}) {}
  RenderedBytes(RenderMode mode, const ByteDisplayOptions& options) : bytes_(mode, options), screen_(&bytes_, mode) {}
  RenderedBytes(const RenderedBytes&) = delete;
  RenderedBytes& operator=(const RenderedBytes&) = delete;

  void ClearScreen() { screen_.ClearScreen(); }
  void GotoXY(int column, int row) { screen_.GotoXY(column, row); }
  void SetColour(int colour) { screen_.SetColour(colour); }
  void WriteText(std::string_view text) { screen_.WriteText(text); }
  void WriteLineEnd() { screen_.WriteLineEnd(); }
  void SyncCursor() { screen_.SyncCursor(); }
  void Repaint() { screen_.Repaint(); }
  void ShowSizeRequest(int columns, int rows) { screen_.ShowSizeRequest(columns, rows); }
  void SetTerminalRows(int rows) { bytes_.SetTerminalRows(rows); }

  std::string* Pending() { return bytes_.Pending(); }
  std::string RestoreSequence() const { return bytes_.RestoreSequence(); }
  bool Positioned() const { return screen_.Positioned(); }
  int Column() const { return screen_.Column(); }
  int Row() const { return screen_.Row(); }
  const ScreenModel& Cells() const { return screen_.Cells(); }

 private:
  ByteDisplay bytes_;
  ScreenRenderer screen_;
};

#endif  // KW_TESTS_CONSOLE_RENDERED_BYTES_H_
