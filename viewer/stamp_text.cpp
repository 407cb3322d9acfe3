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
// From 2000 on that count has three digits; we show the year's last two
// digits instead, so a report written in 2026 reads "26", as a sysop would
// write the year by hand.
int YearField(int year) {
  int since1900 = year - 1900;
  return since1900 >= 100 ? since1900 % 100 : since1900;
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
