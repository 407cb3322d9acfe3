// The DOS screen's size: 80 columns by 25 rows, the text mode both programs
// draw in.
#ifndef KW_CONSOLE_SCREEN_SIZE_H_
#define KW_CONSOLE_SCREEN_SIZE_H_

constexpr int kScreenColumns = 80;
constexpr int kScreenRows = 25;

#endif  // KW_CONSOLE_SCREEN_SIZE_H_
