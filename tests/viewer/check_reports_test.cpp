// The file time as the viewer shows it.
#include "viewer/check_reports.h"

#include <gtest/gtest.h>

namespace {

struct StampCase {
  FileTime time;
  const char* text;
};

TEST(StampText, TwoDigitFieldsInDayMonthYearOrder) {
  const StampCase cases[] = {
      {{1994, 3, 7, 9, 5, 42}, "07/03/94  09:05:42"},
      {{1980, 1, 1, 0, 0, 0}, "01/01/80  00:00:00"},
      {{1999, 12, 31, 23, 59, 58}, "31/12/99  23:59:58"},
      // From 2000 on, the year's last two digits.
      {{2000, 1, 1, 0, 0, 0}, "01/01/00  00:00:00"},
      {{2009, 10, 11, 12, 13, 14}, "11/10/09  12:13:14"},
      {{2026, 2, 28, 17, 3, 9}, "28/02/26  17:03:09"},
      // Before 1900, too: never a sign, always the last two digits.
      {{1899, 12, 31, 23, 59, 59}, "31/12/99  23:59:59"},
      {{1850, 1, 1, 0, 0, 0}, "01/01/50  00:00:00"},
      {{1800, 6, 15, 12, 0, 0}, "15/06/00  12:00:00"},
      {{1, 1, 1, 0, 0, 0}, "01/01/01  00:00:00"},
      {{-45, 3, 15, 0, 0, 0}, "15/03/45  00:00:00"},
  };
  for (const StampCase& c : cases) {
    EXPECT_EQ(StampText(c.time).str(), c.text) << c.text;
  }
}

}  // namespace
