// Columns of a log line as read, counted from 1, taken as Pascal's Copy
// takes them from a string: fewer characters, or none, where the line ends
// earlier. The scans read lines as views, so the columns are views too.
#ifndef KW_ANALYSER_LINE_COLUMNS_H_
#define KW_ANALYSER_LINE_COLUMNS_H_

#include <cstddef>
#include <string_view>

// At most count characters from the column on.
inline std::string_view Columns(std::string_view line, int column, int count) {
  if (column < 1 || count <= 0 || static_cast<size_t>(column) > line.size()) return {};
  return line.substr(static_cast<size_t>(column - 1), static_cast<size_t>(count));
}

// The character in the column; 0 beyond the end of the line.
inline unsigned char ColumnChar(std::string_view line, int column) {
  return column >= 1 && static_cast<size_t>(column) <= line.size()
             ? static_cast<unsigned char>(line[static_cast<size_t>(column - 1)])
             : 0;
}

#endif  // KW_ANALYSER_LINE_COLUMNS_H_
