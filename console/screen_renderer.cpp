// The DOS screen's rules: writing in column 80 moves to the next row at
// once, moving below row 25 scrolls rows 1-25, BS stops at column 1, LF keeps
// the column. The cells keep what was drawn, for a repaint.
#include "console/screen_renderer.h"

#include <string>

#include "console/screen_size.h"

namespace {

constexpr unsigned char kBell = 7;
constexpr unsigned char kBackspace = 8;
constexpr unsigned char kLineFeed = 10;
constexpr unsigned char kCarriageReturn = 13;

}  // namespace

void ScreenRenderer::ClearScreen() {
  if (mode_ == RenderMode::kPlain) return;
  TakeScreen();
  display_->Clear();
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
  display_->SetColour(colour_);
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
  display_->Settle();
}

void ScreenRenderer::PositionCursor() {
  if (!positioned_ || !cursorMoved_) return;
  display_->MoveCursor(column_, row_);
  cursorMoved_ = false;
}

void ScreenRenderer::Repaint() {
  if (mode_ == RenderMode::kPlain || !positioned_) return;
  display_->Restart();
  display_->Clear();
  for (int row = 1; row <= kScreenRows; ++row) {
    int last = model_.LastUsedColumn(row);
    if (last == 0) continue;
    display_->MoveCursor(1, row);
    for (int column = 1; column <= last; ++column) {
      const ModelCell& cell = model_.At(column, row);
      // A blank shows no foreground: its colour need not be set.
      if (cell.glyph != ' ') display_->SetColour(cell.colour);
      display_->Glyph(cell.glyph);
    }
  }
  display_->Settle();
  display_->SetColour(colour_);
  display_->MoveCursor(column_, row_);
  cursorMoved_ = false;
}

void ScreenRenderer::ShowSizeRequest(int columns, int rows) {
  if (mode_ == RenderMode::kPlain) return;
  display_->ShowAlone("Please make this window at least 80x25 (it is " + std::to_string(columns) + "x" +
                      std::to_string(rows) + ").");
  cursorMoved_ = true;  // the display's cursor is no longer the DOS one
}

void ScreenRenderer::PutByte(unsigned char byte) {
  switch (byte) {
    case kBell: display_->Bell(); return;
    case kBackspace: Backspace(); return;
    case kCarriageReturn: CarriageReturn(); return;
    case kLineFeed: LineFeed(); return;
    default: PutGlyph(byte); return;
  }
}

void ScreenRenderer::PutGlyph(unsigned char byte) {
  if (!positioned_) {
    display_->Glyph(byte);
    return;
  }
  PositionCursor();
  model_.Put(column_, row_, byte, colour_);
  display_->Glyph(byte);
  if (++column_ > kScreenColumns) {
    column_ = 1;
    cursorMoved_ = true;
    LineFeed();
  }
}

void ScreenRenderer::Backspace() {
  if (!positioned_) {
    display_->FlowControl(kBackspace);
  } else if (column_ > 1) {
    --column_;
    cursorMoved_ = true;
  }
}

void ScreenRenderer::CarriageReturn() {
  if (!positioned_) {
    display_->FlowControl(kCarriageReturn);
  } else {
    column_ = 1;
    cursorMoved_ = true;
  }
}

void ScreenRenderer::LineFeed() {
  if (!positioned_) {
    display_->FlowControl(kLineFeed);
  } else if (row_ < kScreenRows) {
    ++row_;
    cursorMoved_ = true;
  } else {
    ScrollUp();
  }
}

void ScreenRenderer::ScrollUp() {
  display_->ScrollUp();
  model_.ScrollUp();
  cursorMoved_ = column_ != 1;
}

// The display may home its cursor as it takes the screen.
void ScreenRenderer::TakeScreen() {
  if (positioned_) return;
  positioned_ = true;
  display_->TakeScreen();
  cursorMoved_ = true;
}
