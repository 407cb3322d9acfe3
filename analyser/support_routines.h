// The small routines the whole analyser shares: upper-casing with the Nordic
// letters of code page 865, padding to a column width, deleting a file
// without caring whether that works, the slash switches of the command tail,
// number texts, the columns of a log line and the counters.
#ifndef KW_ANALYSER_SUPPORT_ROUTINES_H_
#define KW_ANALYSER_SUPPORT_ROUTINES_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/code_page.h"
#include "common/short_string.h"

// a-z, and the code-page-865 letters æ ø å, become upper case; nothing else changes.
ShortString<255> UpperCase(const ShortString<255>& text);
// The text with fill characters appended (PadRight) or put in front
// (PadLeft) up to the width; a text at least as long, or a width of 0 or
// less, is returned unchanged.
ShortString<255> PadRight(const ShortString<255>& text, int16_t width, char fill);
ShortString<255> PadLeft(const ShortString<255>& text, int16_t width, char fill);
// Deletes the file; every failure is swallowed.
void EraseQuietly(const ShortString<255>& name);

// The raw command tail up to its first CR, at most 127 characters, upper-cased.
ShortString<127> CommandTail();
// The number of slashes in the command tail.
int16_t SwitchCount();
// The text after slash n (from 1) up to the next slash or blank; empty if
// there is no switch n.
ShortString<255> SwitchText(int16_t n);
// The number of the last switch whose text contains the text, 0 if none.
int16_t FindSwitch(const ShortString<255>& text);

// The text of a number in a report: decimal, no leading zeros or blanks, and
// at most 8 characters (a longer text keeps its first 8).
constexpr int kNumberTextMax = 8;
ShortString<255> NumberText(int32_t value);

// Columns of a log line as read, counted from 1, taken as Pascal's Copy
// takes them from a string: at most count characters from the column on,
// fewer or none where the line ends earlier.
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

// Counters are 32-bit signed, as the records store them, and never negative:
// a count stops at 2^31 - 1 instead of wrapping, so that a user or file with
// that many transfers stays at the top of its list.
constexpr int32_t kCountMax = INT32_MAX;
inline void CountOne(int32_t* counter) {
  if (*counter < kCountMax) ++*counter;
}
// The sum of two counts, stopping at kCountMax in the same way.
inline int32_t AddCounts(int32_t a, int32_t b) {
  int64_t sum = static_cast<int64_t>(a) + b;
  return sum > kCountMax ? kCountMax : static_cast<int32_t>(sum);
}

#endif  // KW_ANALYSER_SUPPORT_ROUTINES_H_
