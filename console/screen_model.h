// The DOS screen as its cells hold it: for each of the 80x25 cells the
// code-page-865 byte drawn there and its foreground colour. The renderer keeps
// it up to date with every write, so that a screen can be painted again
// whole: after the program was stopped and resumed, or its window resized.
#ifndef KW_CONSOLE_SCREEN_MODEL_H_
#define KW_CONSOLE_SCREEN_MODEL_H_

#include <array>

#include "console/screen_size.h"

struct ModelCell {
  unsigned char glyph = ' ';
  int colour = -1;  // the foreground, 0-15; -1: the terminal's own
};

class ScreenModel {
 public:
  // Every cell blank.
  void Clear();
  // Positions from (1,1); the caller keeps them on the screen.
  void Put(int column, int row, unsigned char glyph, int colour);
  // Rows 2-25 move up one row; row 25 becomes blank.
  void ScrollUp();
  const ModelCell& At(int column, int row) const { return cells_[row - 1][column - 1]; }
  // The last column of the row that is not blank, 0 for a blank row.
  int LastUsedColumn(int row) const;

 private:
  std::array<std::array<ModelCell, kScreenColumns>, kScreenRows> cells_{};
};

#endif  // KW_CONSOLE_SCREEN_MODEL_H_
