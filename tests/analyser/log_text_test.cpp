// The logs' dates and characters as the options read them: two-digit years
// around the century, the calendar's month ends, and UTF-8 turned into code
// page 865.
#include <gtest/gtest.h>

#include <string>

#include "analyser/log_charset.h"
#include "analyser/log_period.h"
#include "common/cp865_unicode.h"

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

// Lines come day by day, a day's lines one after the other: each line still
// gets its own date's verdict, and the dates found are those held.
TEST(LogPeriod, LinesOfTheSameDayAfterEachOther) {
  DayNumber since = 0, until = 0;
  ASSERT_TRUE(ParseLogDate("991231", &since));
  ASSERT_TRUE(ParseLogDate("000102", &until));
  LogPeriod period(since, until);
  struct Line {
    const char* text;
    bool held;
  } lines[] = {
      {"991230 A", false}, {"991230 B", false}, {"991231 A", true},  {"991231 B", true}, {"991340 A", false},
      {"991340 B", false}, {"000101 A", true},  {"00010", false},    {"000101 B", true}, {"000103 A", false},
      {"000102 A", true},  {"000103 B", false},
  };
  for (const Line& line : lines) EXPECT_EQ(period.HoldsLineOf(line.text, 1), line.held) << line.text;
  EXPECT_EQ(DateText(period.From()), "31/12/99");
  EXPECT_EQ(DateText(period.To()), "02/01/00");
  LogPeriod open(LogPeriod::kOpen, LogPeriod::kOpen);
  for (const char* text : {"  000105", "  000105", "  991201", "  000105"}) EXPECT_TRUE(open.HoldsLineOf(text, 3));
  EXPECT_EQ(open.PeriodLine().view(), "Period: 01/12/99 - 05/01/00");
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
      // Long runs of ASCII, the letters at the ends of sixteen-byte steps.
      {std::string(15, 'a') + "ø" + std::string(16, 'b') + "Å", true,
       std::string(15, 'a') + "\x9B" + std::string(16, 'b') + "\x8F"},
      {std::string(16, 'a') + "\xC3" + std::string(17, 'b'), false, std::string(16, 'a') + "?" + std::string(17, 'b')},
      {std::string(40, 'a'), false, std::string(40, 'a')},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsUtf8Text(c.utf8), c.isUtf8) << c.utf8;
    char out[64];
    EXPECT_EQ(std::string(out, DecodeUtf8(c.utf8, out, sizeof out)), c.cp865) << c.utf8;
  }
  char cut[3];
  EXPECT_EQ(std::string(cut, DecodeUtf8("øøøø", cut, sizeof cut)), "\x9B\x9B\x9B") << "a cut counts characters";
  char twenty[20];
  EXPECT_EQ(std::string(twenty, DecodeUtf8(std::string(40, 'a'), twenty, sizeof twenty)), std::string(20, 'a'))
      << "a cut inside a run of ASCII";
  EXPECT_EQ(std::string(twenty, DecodeUtf8(std::string(19, 'a') + "øø", twenty, sizeof twenty)),
            std::string(19, 'a') + "\x9B");
  // Every character of the page finds its own byte again.
  for (int byte = 0; byte < 256; ++byte) {
    EXPECT_EQ(Cp865ByteOf(Cp865ToUnicode(static_cast<unsigned char>(byte))), byte) << byte;
  }
}

}  // namespace
