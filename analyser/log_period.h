// The period a run's lists cover: the days from one date to another, both
// included, either side open. The logs write their dates as YYMMDD with two
// digits of year: 80-99 are 1980-1999, 00-79 are 2000-2079. A transfer-log
// line is in the period when its columns 1-6 are a valid date in it, a
// caller-log line when its columns 3-8 are; a line whose date does not parse
// is in no period.
#ifndef KW_ANALYSER_LOG_PERIOD_H_
#define KW_ANALYSER_LOG_PERIOD_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "common/short_string.h"

// A date as the number of its day, counted from 1 January 1980 (day 0).
using DayNumber = int32_t;

// The day of a date YYMMDD (exactly six digits); false when it is no date.
[[nodiscard]] bool ParseLogDate(std::string_view text, DayNumber* day);
// The first and last day of a month YYMM (exactly four digits).
[[nodiscard]] bool ParseLogMonth(std::string_view text, DayNumber* first, DayNumber* last);
// The day of a calendar date (a full year).
DayNumber DayOf(int year, int month, int day);
// The date "dd/mm/yy" as the reports' activity line writes dates.
std::string DateText(DayNumber day);
// The date "YYYY-MM-DD" of ISO 8601.
std::string IsoDate(DayNumber day);

class LogPeriod {
 public:
  static constexpr DayNumber kOpen = -1;

  LogPeriod() = default;
  LogPeriod(DayNumber since, DayNumber until) : given_(true), since_(since), until_(until) {}

  bool given() const { return given_; }
  // Whether the line's date (at the column, six characters) is in the
  // period; a line in it widens the dates found.
  bool HoldsLineOf(std::string_view line, int dateColumn);
  // "Period: dd/mm/yy - dd/mm/yy": an open side is the first or last date
  // found in the period, or, when none was, the other side.
  ShortString<255> PeriodLine() const;
  // The days the line names.
  DayNumber From() const;
  DayNumber To() const;

 private:
  bool given_ = false;
  DayNumber since_ = kOpen;
  DayNumber until_ = kOpen;
  DayNumber first_ = kOpen;  // the dates found in the period
  DayNumber last_ = kOpen;
  // The last date looked at and whether it was in the period: a log's
  // lines come day by day, so most lines need no date parsed.
  char lastDate_[6] = {};
  bool lastKnown_ = false;
  bool lastHeld_ = false;
};

#endif  // KW_ANALYSER_LOG_PERIOD_H_
