// The DOS screen's rules rendered for a terminal or for a plain byte stream.
// Writing in column 80 moves to the next row at once and moving below row 25
// scrolls rows 1-25, where a terminal would defer the wrap and scroll all of
// its rows; the terminal rendering therefore positions the cursor itself.
#include "console/screen_renderer.h"

#include "console/console.h"
#include "console/cp865_glyphs.h"

namespace {

constexpr char kEsc = '\x1b';
constexpr unsigned char kBell = 7;
constexpr unsigned char kBackspace = 8;
constexpr unsigned char kLineFeed = 10;
constexpr unsigned char kCarriageReturn = 13;

// DOS colour order (black, blue, green, cyan, red, magenta, brown, grey) as
// ANSI colour numbers; the bright forms 8-15 take the 90-97 codes.
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Shift Out and Shift In: the G1 set (the DEC line drawing) in and out. The
// Linux console in its UTF-8 mode ignores a DEC set put in G0 but honours G1.
constexpr char kShiftOut = '\x0e';
constexpr char kShiftIn = '\x0f';

// Below the colours and the terminal's own (-1): the terminal's colour is
// not known, so the next one is always sent.
constexpr int kUnknownColour = -2;

void AppendNumber(int value, std::string* out) {
  if (value >= 10) AppendNumber(value / 10, out);
  out->push_back(static_cast<char>('0' + value % 10));
}

void AppendCursorPosition(int column, int row, std::string* out) {
  out->push_back(kEsc);
  out->push_back('[');
  AppendNumber(row, out);
  out->push_back(';');
  AppendNumber(column, out);
  out->push_back('H');
}

}  // namespace

ScreenRenderer::ScreenRenderer(RenderMode mode, int terminalRows)
    : ScreenRenderer(mode, RenderOptions{.terminalRows = terminalRows}) {}

ScreenRenderer::ScreenRenderer(RenderMode mode, const RenderOptions& options)
    : mode_(mode),
      terminalRows_(options.terminalRows),
      charset_(mode == RenderMode::kPlain ? OutputCharset::kUtf8 : options.charset),
      colours_(options.colours) {}

void ScreenRenderer::ClearScreen() {
  if (mode_ == RenderMode::kPlain) return;
  TakeScreen();
  out_ += "\x1b[H\x1b[2J";
  model_.Clear();
  column_ = 1;
  row_ = 1;
  cursorMoved_ = false;
}

void ScreenRenderer::GotoXY(int column, int row) {
  if (column < 1 || column > kScreenColumns || row < 1 || row > kScreenRows) return;
  if (mode_ == RenderMode::kPlain) return;
  TakeScreen();
  column_ = column;
  row_ = row;
  cursorMoved_ = true;
}

void ScreenRenderer::SetColour(int colour) {
  if (mode_ == RenderMode::kPlain) return;
  colour_ = colour & 0x0F;  // as DOS: the low four bits are the foreground
  if (colour_ != sentColour_) AppendColour(colour_);
}

void ScreenRenderer::AppendColour(int colour) {
  if (!colours_) return;
  out_.push_back(kEsc);
  out_.push_back('[');
  // The Linux console takes 90-97 as bold with the colour and keeps the
  // bold through a later 30-37: a normal colour ends it (22) itself.
  if (colour < 0) {
    out_ += "22;39";  // the terminal's own colour
  } else if (colour < 8) {
    out_ += "22;";
    AppendNumber(kAnsiColour[colour] + 30, &out_);
  } else {
    AppendNumber(kAnsiColour[colour & 7] + 90, &out_);
  }
  out_.push_back('m');
  sentColour_ = colour;
  if (colour >= 0) everColoured_ = true;
}

void ScreenRenderer::WriteText(std::string_view text) {
  for (char c : text) PutByte(static_cast<unsigned char>(c));
}

void ScreenRenderer::WriteLineEnd() {
  PutByte(kCarriageReturn);
  PutByte(kLineFeed);
}

void ScreenRenderer::SyncCursor() {
  PositionCursor();
  ShiftToNormalSet();
}

void ScreenRenderer::PositionCursor() {
  if (!positioned_ || !cursorMoved_) return;
  AppendCursorPosition(column_, row_, &out_);
  cursorMoved_ = false;
}

void ScreenRenderer::ShiftToNormalSet() {
  if (!lineDrawingSet_) return;
  out_.push_back(kShiftIn);
  lineDrawingSet_ = false;
}

void ScreenRenderer::ShiftToLineDrawing() {
  if (lineDrawingSet_) return;
  if (!lineDrawingDesignated_) {
    out_ += "\x1b)0";
    lineDrawingDesignated_ = true;
  }
  out_.push_back(kShiftOut);
  lineDrawingSet_ = true;
}

void ScreenRenderer::Repaint() {
  if (mode_ == RenderMode::kPlain || !positioned_) return;
  // Another program may have set G1 while this one stood.
  ShiftToNormalSet();
  lineDrawingDesignated_ = false;
  if (terminalRows_ > kScreenRows) {
    out_ += "\x1b[1;25r";
    scrollRegionSet_ = true;
  } else if (scrollRegionSet_) {
    out_ += "\x1b[r";  // the window is no taller than the screen now
    scrollRegionSet_ = false;
  }
  out_ += "\x1b[H\x1b[2J";
  // The terminal's colour is not known once one was set: a restore may have
  // reset it since.
  sentColour_ = everColoured_ ? kUnknownColour : -1;
  for (int row = 1; row <= kScreenRows; ++row) {
    int last = model_.LastUsedColumn(row);
    if (last == 0) continue;
    AppendCursorPosition(1, row, &out_);
    for (int column = 1; column <= last; ++column) {
      const ModelCell& cell = model_.At(column, row);
      // A blank shows no foreground: its colour need not be set.
      if (cell.glyph != ' ' && cell.colour != sentColour_) AppendColour(cell.colour);
      AppendGlyph(cell.glyph);
    }
  }
  ShiftToNormalSet();
  if (colour_ != sentColour_) AppendColour(colour_);
  AppendCursorPosition(column_, row_, &out_);
  cursorMoved_ = false;
}

void ScreenRenderer::ShowSizeRequest(int columns, int rows) {
  if (mode_ == RenderMode::kPlain) return;
  ShiftToNormalSet();
  if (scrollRegionSet_) out_ += "\x1b[r";
  scrollRegionSet_ = false;
  if (sentColour_ >= 0 && colours_) out_ += "\x1b[0m";
  sentColour_ = -1;
  out_ += "\x1b[H\x1b[2J";
  out_ += "Please make this window at least 80x25 (it is " + std::to_string(columns) + "x" +
          std::to_string(rows) + ").";
  cursorMoved_ = true;  // the terminal's cursor is no longer the DOS one
}

std::string ScreenRenderer::RestoreSequence() const {
  if (mode_ == RenderMode::kPlain) return {};
  std::string restore;
  // A signal may come in the middle of line drawing: back to G0.
  if (charset_ != OutputCharset::kUtf8) restore.push_back(kShiftIn);
  // Resetting the scroll region homes the cursor: save and restore it around.
  if (scrollRegionSet_) restore += "\x1b" "7\x1b[r\x1b" "8";
  if (sentColour_ >= 0 && colours_) restore += "\x1b[0m";
  restore += "\x1b[?25h";
  return restore;
}

void ScreenRenderer::PutByte(unsigned char byte) {
  switch (byte) {
    case kBell: out_.push_back('\a'); return;
    case kBackspace: Backspace(); return;
    case kCarriageReturn: CarriageReturn(); return;
    case kLineFeed: LineFeed(); return;
    default: PutGlyph(byte); return;
  }
}

void ScreenRenderer::PutGlyph(unsigned char byte) {
  if (!positioned_) {
    AppendGlyph(byte);
    return;
  }
  PositionCursor();
  model_.Put(column_, row_, byte, colour_);
  AppendGlyph(byte);
  if (++column_ > kScreenColumns) {
    column_ = 1;
    cursorMoved_ = true;
    LineFeed();
  }
}

void ScreenRenderer::AppendGlyph(unsigned char byte) {
  if (charset_ == OutputCharset::kUtf8) {
    AppendGlyphUtf8(byte, &out_);
    return;
  }
  NarrowGlyph glyph = NarrowGlyphFor(byte, charset_);
  if (glyph.lineDrawing) {
    ShiftToLineDrawing();
  } else {
    ShiftToNormalSet();
  }
  out_.push_back(glyph.byte);
}

void ScreenRenderer::Backspace() {
  if (!positioned_) {
    out_.push_back('\b');
  } else if (column_ > 1) {
    --column_;
    cursorMoved_ = true;
  }
}

void ScreenRenderer::CarriageReturn() {
  if (!positioned_) {
    out_.push_back('\r');
  } else {
    column_ = 1;
    cursorMoved_ = true;
  }
}

void ScreenRenderer::LineFeed() {
  if (mode_ == RenderMode::kPlain) {
    out_.push_back('\n');
  } else if (!positioned_) {
    // Index: one row down in the same column, scrolling at the bottom; a bare
    // LF would gain a CR from the terminal driver.
    out_ += "\x1b" "D";
  } else if (row_ < kScreenRows) {
    ++row_;
    cursorMoved_ = true;
  } else {
    ScrollUp();
  }
}

void ScreenRenderer::ScrollUp() {
  AppendCursorPosition(1, kScreenRows, &out_);
  out_ += "\x1b" "D";
  model_.ScrollUp();
  cursorMoved_ = column_ != 1;
}

void ScreenRenderer::TakeScreen() {
  if (positioned_) return;
  positioned_ = true;
  if (terminalRows_ > kScreenRows) {
    out_ += "\x1b[1;25r";  // homes the cursor
    scrollRegionSet_ = true;
    cursorMoved_ = true;
  }
}
