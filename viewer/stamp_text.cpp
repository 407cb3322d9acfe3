// StampText: a file time as the viewer shows it, "dd/mm/yy  hh:mm:ss".
#include "viewer/stamp_text.h"

#include <string>

namespace {

// A value as decimal text of at most two characters, with a "0" in front
// when it has only one.
std::string TwoDigitField(int value) {
  std::string field = std::to_string(value).substr(0, 2);
  if (field.size() < 2) field.insert(field.begin(), '0');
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
  std::string text = TwoDigitField(time.day) + "/" + TwoDigitField(time.month) + "/" +
                     TwoDigitField(YearField(time.year)) + "  " + TwoDigitField(time.hour) + ":" +
                     TwoDigitField(time.minute) + ":" + TwoDigitField(time.second);
  return ShortString<18>::Cut(text);
}
