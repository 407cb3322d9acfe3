// StampText: a file time as the viewer shows it, "dd/mm/yy  hh:mm:ss".
#include "viewer/stamp_text.h"

#include <charconv>
#include <string_view>

namespace {

// A value as decimal text of at most two characters (a longer text keeps its
// first two), with a "0" in front when it has only one.
void AppendTwoDigitField(int value, ShortString<18>* text) {
  char digits[16];
  char* end = std::to_chars(digits + 1, digits + sizeof digits, value).ptr;
  char* start = digits + 1;
  if (end - start < 2) *--start = '0';
  *text += std::string_view(start, 2);
}

// The year is counted from 1900, which gives two digits for 1980 to 1999.
// Outside that century the count has three digits or a sign; we show the
// year's last two digits instead, so a report written in 2026 reads "26" and
// one dated 1899 (a file system may keep such times) reads "99", as a sysop
// would write the year by hand.
int YearField(int year) {
  int lastTwo = year % 100;  // negative for a year before 1 (or a stray value)
  return lastTwo < 0 ? -lastTwo : lastTwo;
}

}  // namespace

ShortString<18> StampText(const FileTime& time) {
  ShortString<18> text;
  AppendTwoDigitField(time.day, &text);
  text += '/';
  AppendTwoDigitField(time.month, &text);
  text += '/';
  AppendTwoDigitField(YearField(time.year), &text);
  text += "  ";
  AppendTwoDigitField(time.hour, &text);
  text += ':';
  AppendTwoDigitField(time.minute, &text);
  text += ':';
  AppendTwoDigitField(time.second, &text);
  return text;
}
