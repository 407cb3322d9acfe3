// The logs' dates and characters as the options read them: two-digit years
// around the century, the calendar's month ends, and UTF-8 turned into code
// page 865.
#include <gtest/gtest.h>

#include <string>

#include "analyser/log_charset.h"
#include "analyser/log_period.h"

namespace {

TEST(LogDates, TwoDigitYearsAndTheCalendar) {
  struct Case {
    const char* text;
    bool valid;
    const char* shown;
  } cases[] = {
      {"800101", true, "01/01/80"}, {"991231", true, "31/12/99"}, {"000101", true, "01/01/00"},
      {"000229", true, "29/02/00"}, {"790228", true, "28/02/79"}, {"240229", true, "29/02/24"},
      {"230229", false, ""},        {"261131", false, ""},        {"261301", false, ""},
      {"260100", false, ""},        {"26011", false, ""},         {"26 101", false, ""},
  };
  for (const Case& c : cases) {
    DayNumber day = 0;
    EXPECT_EQ(ParseLogDate(c.text, &day), c.valid) << c.text;
    if (c.valid) {
      EXPECT_EQ(DateText(day), c.shown) << c.text;
    }
  }
  DayNumber end = 0, start = 0;
  ASSERT_TRUE(ParseLogDate("991231", &end));
  ASSERT_TRUE(ParseLogDate("000101", &start));
  EXPECT_EQ(start - end, 1) << "2000 follows 1999";
  DayNumber first = 0, last = 0;
  ASSERT_TRUE(ParseLogMonth("0002", &first, &last));
  EXPECT_EQ(DateText(last), "29/02/00");
  EXPECT_FALSE(ParseLogMonth("0013", &first, &last));
}

TEST(LogCharset, Utf8BecomesCodePage865) {
  struct Case {
    std::string utf8;
    bool isUtf8;
    std::string cp865;
  } cases[] = {
      {"plain", false, "plain"},
      {"Bjørn Åsen", true, "Bj\x9Brn \x8Fsen"},
      {"€ and ☺", true, "? and ?"},  // the smiley is a glyph, never a control byte
      {"\xC3", false, "?"},                   // a cut sequence
      {"a\x80z", false, "a?z"},               // a stray continuation byte
      {"\xC0\xAF", false, "??"},              // an overlong form
      {"\xED\xA0\x80", false, "???"},         // a surrogate
      {"\xF0\x9F\x98\x80!", true, "?!"},      // past the code page, four bytes
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsUtf8Text(c.utf8), c.isUtf8) << c.utf8;
    char out[64];
    EXPECT_EQ(std::string(out, DecodeUtf8(c.utf8, out, sizeof out)), c.cp865) << c.utf8;
  }
  char cut[3];
  EXPECT_EQ(std::string(cut, DecodeUtf8("øøøø", cut, sizeof cut)), "\x9B\x9B\x9B") << "a cut counts characters";
}

}  // namespace
