// The DOS screen's 80x25 cells, kept for painting the screen again.
#include "console/screen_model.h"

void ScreenModel::Clear() {
  for (auto& row : cells_) row.fill(ModelCell{});
}

void ScreenModel::Put(int column, int row, unsigned char glyph, int colour) {
  cells_[row - 1][column - 1] = {glyph, colour};
}

void ScreenModel::ScrollUp() {
  // Top down, each row is copied up before it is overwritten; bottom up, row 25 would fill the
  // screen.
  for (int row = 1; row < kScreenRows; ++row) cells_[row - 1] = cells_[row];
  cells_[kScreenRows - 1].fill(ModelCell{});
}

int ScreenModel::LastUsedColumn(int row) const {
  for (int column = kScreenColumns; column >= 1; --column) {
    unsigned char glyph = At(column, row).glyph;
    // Byte 0 counts as blank like a space, and colour is ignored: "AB" followed by zeros gives 2.
    if (glyph != ' ' && glyph != 0) return column;
  }
  return 0;
}
