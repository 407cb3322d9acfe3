// StampText: a file time as the viewer shows it, "dd/mm/yy  hh:mm:ss".
#include "viewer/stamp_text.h"

#include <string>

namespace {

// A value as decimal text of at most two characters, with a "0" in front
// when it has only one.
ShortString<2> TwoDigitField(int value) {
  ShortString<2> field(std::to_string(value));
  if (field.length() < 2) field.Assign("0" + field.str());
  return field;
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
  text += TwoDigitField(time.day);
  text += '/';
  text += TwoDigitField(time.month);
  text += '/';
  text += TwoDigitField(YearField(time.year));
  text += "  ";
  text += TwoDigitField(time.hour);
  text += ':';
  text += TwoDigitField(time.minute);
  text += ':';
  text += TwoDigitField(time.second);
  return text;
}
