// The report lines and number texts, byte for byte.
#include <gtest/gtest.h>

#include <climits>

#include "analyser/support_routines.h"
#include "analyser/top_files_report.h"
#include "analyser/top_ten_report.h"

namespace {

// Each test hands fixed values to the line builders and compares the whole returned text, so a
// column moved by a single blank fails. The first test covers the number text on its own, because
// the wide numbers further down depend on its cut. It keeps the leftmost eight characters and
// counts the minus sign as one of them: 123456789 becomes 12345678, and -12345678 becomes
// -1234567.
TEST(ReportLines, NumberTextsKeepEightCharacters) {
  struct Case { int32_t value; const char* text; } cases[] = {
      {0, "0"}, {7, "7"}, {-1, "-1"}, {12345678, "12345678"}, {123456789, "12345678"},
      {-12345678, "-1234567"}, {INT32_MIN, "-2147483"},
  };
  for (const Case& c : cases) EXPECT_EQ(NumberText(c.value), c.text) << c.value;
}

TEST(ReportLines, TopTenEntryLines) {
  struct Case { int i; const char* name; int32_t first, second, calls; const char* line; } cases[] = {
      {1, "ALICE", 12, 3, 40,
       "[1]   ALICE....................         12               3            40"},
      {2, "BOB", 5, 0, 0,
       "[2]   BOB......................          5               0           n/a"},
      {10, "BO", 1, 123456789, 2,
       "[10]  BO.......................          1        12345678             2"},
      {3, "ABCDEFGHIJKLMNOPQRSTUVWXY", -7, 0, -1,
       "[3]   ABCDEFGHIJKLMNOPQRSTUVWXY         -7               0            -1"},
  };
  // Only a call count of zero prints n/a; -1 still prints as a number. The 25-letter name fills
  // its field, so it gets no dots.
  for (const Case& c : cases) {
    EXPECT_EQ(TopTenEntryLine(c.i, ShortString<255>::Cut(c.name), c.first, c.second, c.calls), c.line) << c.i;
    // The columns add up to 72: 6 for the place, 25 for the name, then 11, 16 and 14 for the three
    // right-aligned numbers.
    EXPECT_EQ(TopTenEntryLine(c.i, ShortString<255>::Cut(c.name), c.first, c.second, c.calls).length(), 72);
  }
}

TEST(ReportLines, HeadingActivityAndTotals) {
  EXPECT_EQ(TopTenHeadingLine("       Uploads         Dnloads         Calls"),
            "                                    Uploads         Dnloads         Calls");
  EXPECT_EQ(ActivityLine("ACTIVITY.LOG", "920314 0905"),
            "System activity from file \"ACTIVITY.LOG\", created 14/03/92 at 09:05.");
  // The stamp is cut by position, so a short one gives short parts instead of an error: 92031
  // yields year 92, month 03, day 1 and an empty hour and minute.
  EXPECT_EQ(ActivityLine("C.LOG", "92031"), "System activity from file \"C.LOG\", created 1/03/92 at :.");
  EXPECT_EQ(ActivityLine(ShortString<255>::Cut(std::string(250, 'N')), "920314 0905").length(), 255) << "cut to 255";
  EXPECT_EQ(DownloadTotalsLine(15, 120),
            "Total downloads :     15                            Total calls :    120");
  EXPECT_EQ(UploadTotalsLine(17, 4),
            "Total uploads   :     17                            New users   :      4");
  // Counts are right-aligned in six places after a blank. Eight digits end at column 26 instead of
  // 24, so 26 blanks follow instead of 28.
  EXPECT_EQ(DownloadTotalsLine(123456789, 1234567),
            "Total downloads : 12345678                          Total calls : 1234567")
      << "a wide number pushes the padding, which still ends at 52";
}

TEST(ReportLines, TopFilesLines) {
  EXPECT_EQ(TopFilesEntryLine(1, "GAMES123.ZIP", 3), "[1]     GAMES123.ZIP........       3");
  // Trailing blanks belong to the name, so the dots start only behind its twelfth column.
  EXPECT_EQ(TopFilesEntryLine(15, "A.ZIP       ", 1234), "[15]    A.ZIP       ........    1234");
  EXPECT_EQ(TopFilesTotalsLine(4, 2), "4 download sessions on 2 different files.");
  EXPECT_EQ(TopFilesTotalsLine(1, 1), "1 download sessions on 1 different files.");
}

TEST(ReportLines, TraceLines) {
  UserTally a;
  a.userName = "ALICE";
  a.kind = 'U';
  a.downloads = 3;
  UserTally b;
  b.userName = "ABCDEFGHIJKLMNOPQRSTUVWXY";
  b.kind = 'D';
  b.downloads = 1234;
  // Places are passed counting from zero and printed counting from one, so 0 shows as 1, and 122
  // becomes 123 before it is cut to 12.
  EXPECT_EQ(TraceComparisonLine(0, a, 1, b),
            "x =  1  ALICE                U  3     y =  2  ABCDEFGHIJKLMNOPQRSTUVWXY D1234");
  EXPECT_EQ(TraceComparisonLine(98, a, 122, a),
            "x = 99  ALICE                U  3     y = 12  ALICE                U  3")
      << "a place number keeps its first 2 characters";
  EXPECT_EQ(TraceChoiceLine(a), "ALICE                      3");
}

}  // namespace
