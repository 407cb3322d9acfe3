// The DOS screen's drawing operations as the bytes a terminal takes, or as
// plain text. A terminal defers its wrap after the last column and scrolls
// all of its rows; the renderer therefore places the cursor itself, and a
// terminal taller than the screen gets a scroll region of rows 1-25.
#include "console/byte_display.h"

#include "console/cp865_glyphs.h"
#include "console/screen_size.h"

namespace {

constexpr char kEsc = '\x1b';
constexpr unsigned char kBackspace = 8;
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

ByteDisplay::ByteDisplay(RenderMode mode, const ByteDisplayOptions& options)
    : mode_(mode),
      terminalRows_(options.terminalRows),
      charset_(mode == RenderMode::kPlain ? OutputCharset::kUtf8 : options.charset),
      colours_(options.colours) {}

void ByteDisplay::TakeScreen() {
  if (terminalRows_ > kScreenRows) {
    out_ += "\x1b[1;25r";  // homes the cursor
    scrollRegionSet_ = true;
  }
}

void ByteDisplay::Clear() { out_ += "\x1b[H\x1b[2J"; }

void ByteDisplay::ScrollUp() {
  AppendCursorPosition(1, kScreenRows, &out_);
  out_ += "\x1b" "D";
}

void ByteDisplay::MoveCursor(int column, int row) { AppendCursorPosition(column, row, &out_); }

void ByteDisplay::SetColour(int colour) {
  if (colour != sentColour_) AppendColour(colour);
}

void ByteDisplay::AppendColour(int colour) {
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

void ByteDisplay::Glyph(unsigned char byte) {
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

void ByteDisplay::Bell() { out_.push_back('\a'); }

void ByteDisplay::FlowControl(unsigned char byte) {
  if (byte == kBackspace) {
    out_.push_back('\b');
  } else if (byte == kCarriageReturn) {
    out_.push_back('\r');
  } else if (mode_ == RenderMode::kPlain) {
    out_.push_back('\n');
  } else {
    // Index: one row down in the same column, scrolling at the bottom; a bare
    // LF would gain a CR from the terminal driver.
    out_ += "\x1b" "D";
  }
}

void ByteDisplay::Settle() { ShiftToNormalSet(); }

void ByteDisplay::ShiftToNormalSet() {
  if (!lineDrawingSet_) return;
  out_.push_back(kShiftIn);
  lineDrawingSet_ = false;
}

void ByteDisplay::ShiftToLineDrawing() {
  if (lineDrawingSet_) return;
  if (!lineDrawingDesignated_) {
    out_ += "\x1b)0";
    lineDrawingDesignated_ = true;
  }
  out_.push_back(kShiftOut);
  lineDrawingSet_ = true;
}

void ByteDisplay::Restart() {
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
  // The terminal's colour is not known once one was set: a restore may have
  // reset it since.
  sentColour_ = everColoured_ ? kUnknownColour : -1;
}

void ByteDisplay::ShowAlone(std::string_view text) {
  ShiftToNormalSet();
  if (scrollRegionSet_) out_ += "\x1b[r";
  scrollRegionSet_ = false;
  if (sentColour_ >= 0 && colours_) out_ += "\x1b[0m";
  sentColour_ = -1;
  out_ += "\x1b[H\x1b[2J";
  out_ += text;
}

std::string ByteDisplay::RestoreSequence() const {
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
