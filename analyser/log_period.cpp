// Dates of the logs and the period of a run.
#include "analyser/log_period.h"

#include <algorithm>
#include <cstring>

namespace {

bool Digits(std::string_view text, size_t count) {
  if (text.size() != count) return false;
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Checks nothing itself: both parsers run Digits over the whole text first, so the two characters
// exist and are digits.
int TwoDigits(std::string_view text, size_t at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); }

// The logs' two-digit years.
int FullYear(int twoDigits) { return twoDigits >= 80 ? 1900 + twoDigits : 2000 + twoDigits; }

bool LeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && LeapYear(year) ? 29 : kDays[month - 1];
}

// The days from 1 March of year 0 to the date, of the proleptic Gregorian
// calendar: whole years and months from March, so that a leap day comes last.
int64_t DaysFromEra(int year, int month, int day) {
  // January and February count as months 10 and 11 of the year before, so y / 4 - y / 100 + y /
  // 400 counts only leap days already past.
  int64_t y = month <= 2 ? year - 1 : year;
  int64_t m = month <= 2 ? month + 9 : month - 3;
  // (153 * m + 2) / 5 is the number of days before month m counted from March: April (m = 1) gives
  // 31, May (m = 2) gives 61.
  return 365 * y + y / 4 - y / 100 + y / 400 + (153 * m + 2) / 5 + day - 1;
}

// The inverse of DaysFromEra, by way of 400-year eras of 146097 days each; the divisions truncate,
// so it holds from 1 March of year 0 on.
void CivilOf(DayNumber number, int* year, int* month, int* day) {
  int64_t days = number + DaysFromEra(1980, 1, 1);
  int64_t era = days / 146097;
  int64_t ofEra = days - era * 146097;
  // Leap days are taken out before dividing by 365. On an era's last day, 146096, this leaves
  // 146096 - 100 + 4 - 1 = 145999, still year 399 and not 400.
  int64_t yearOfEra = (ofEra - ofEra / 1460 + ofEra / 36524 - ofEra / 146096) / 365;
  int64_t dayOfYear = ofEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  int64_t m = (5 * dayOfYear + 2) / 153;
  *day = static_cast<int>(dayOfYear - (153 * m + 2) / 5 + 1);
  *month = static_cast<int>(m < 10 ? m + 3 : m - 9);
  *year = static_cast<int>(era * 400 + yearOfEra + (*month <= 2 ? 1 : 0));
}

void AppendTwoDigits(int value, std::string* text) {
  text->push_back(static_cast<char>('0' + value / 10 % 10));
  text->push_back(static_cast<char>('0' + value % 10));
}

}  // namespace

DayNumber DayOf(int year, int month, int day) {
  return static_cast<DayNumber>(DaysFromEra(year, month, day) - DaysFromEra(1980, 1, 1));
}

bool ParseLogDate(std::string_view text, DayNumber* day) {
  if (!Digits(text, 6)) return false;
  int year = FullYear(TwoDigits(text, 0));
  int month = TwoDigits(text, 2);
  int dayOfMonth = TwoDigits(text, 4);
  // The month is tested before DaysInMonth uses it as an index. "000229" passes because 2000 is a
  // leap year, "010229" does not.
  if (month < 1 || month > 12 || dayOfMonth < 1 || dayOfMonth > DaysInMonth(year, month)) return false;
  *day = DayOf(year, month, dayOfMonth);
  return true;
}

bool ParseLogMonth(std::string_view text, DayNumber* first, DayNumber* last) {
  if (!Digits(text, 4)) return false;
  int year = FullYear(TwoDigits(text, 0));
  int month = TwoDigits(text, 2);
  if (month < 1 || month > 12) return false;
  *first = DayOf(year, month, 1);
  *last = DayOf(year, month, DaysInMonth(year, month));
  return true;
}

std::string DateText(DayNumber number) {
  int year = 0, month = 0, day = 0;
  CivilOf(number, &year, &month, &day);
  std::string text;
  AppendTwoDigits(day, &text);
  text += '/';
  AppendTwoDigits(month, &text);
  text += '/';
  AppendTwoDigits(year % 100, &text);
  return text;
}

std::string IsoDate(DayNumber number) {
  int year = 0, month = 0, day = 0;
  CivilOf(number, &year, &month, &day);
  std::string text = std::to_string(year) + "-";
  AppendTwoDigits(month, &text);
  text += '-';
  AppendTwoDigits(day, &text);
  return text;
}

bool LogPeriod::HoldsLineOf(std::string_view line, int dateColumn) {
  size_t at = static_cast<size_t>(dateColumn - 1);
  if (line.size() < at + 6) return false;
  std::string_view date = line.substr(at, 6);
  // Lines that repeat the date get the earlier answer, a date that did not parse included; first_
  // and last_ already took that day in.
  if (lastKnown_ && std::memcmp(date.data(), lastDate_, 6) == 0) return lastHeld_;
  std::memcpy(lastDate_, date.data(), 6);
  lastKnown_ = true;
  // Set before parsing, so that both early returns below leave the right answer for the next line
  // with this date.
  lastHeld_ = false;
  DayNumber day;
  if (!ParseLogDate(date, &day)) return false;
  // kOpen is -1 and cannot clash with a parsed date, since the earliest, 1 January 1980, is day 0.
  if ((since_ != kOpen && day < since_) || (until_ != kOpen && day > until_)) return false;
  first_ = first_ == kOpen ? day : std::min(first_, day);
  last_ = last_ == kOpen ? day : std::max(last_, day);
  lastHeld_ = true;
  return true;
}

// The found dates lie within the limits, so a given limit comes first; with only until_ given and
// no line found, both ends are until_.
DayNumber LogPeriod::From() const { return since_ != kOpen ? since_ : first_ != kOpen ? first_ : until_; }
DayNumber LogPeriod::To() const { return until_ != kOpen ? until_ : last_ != kOpen ? last_ : since_; }

ShortString<255> LogPeriod::PeriodLine() const {
  return ShortString<255>::Cut("Period: " + DateText(From()) + " - " + DateText(To()));
}
