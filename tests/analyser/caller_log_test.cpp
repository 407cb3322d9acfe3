// The caller-log scan: calls, new users, the first stamp and the calls of
// the table's entries, and its silence on every failure.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analyser/caller_log.h"
#include "analyser/driver.h"
#include "tests/support/board_lines.h"
#include "tests/support/test_support.h"

namespace {

using board_lines::Call;

// Entries are numbered from 1, so count is raised before it serves as the index of the new entry.
// Cut keeps at most the first 25 characters of a name.
TopTenTable Table(const std::vector<std::string>& names) {
  TopTenTable table;
  for (const std::string& name : names) {
    table.count++;
    table.Entry(table.count).userName = ShortString<25>::Cut(name);
  }
  return table;
}

// The analysis state is global and outlives a test, so SetUp resets it first and only then sets
// the log's name.
class CallerLogScan : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAnalysisState();
    AnalysisState.callerLogName = ShortString<255>::Cut(dir_.File("ACTIVITY.LOG"));
  }
  // Rewrites the log and drops the counts kept from an earlier scan, so that ScanCallerLog has to
  // read the new text. A test of the kept counts must call ScanCallerLog directly instead.
  void Scan(const std::string& log, TopTenTable* table) {
    WriteFile(dir_.File("ACTIVITY.LOG"), log);
    AnalysisState.callerLog = CallerLogCounts();  // a run of its own
    ScanCallerLog(table->count, *table);
  }
  TempDir dir_;
};

TEST_F(CallerLogScan, CallsNewUsersAndPrefixMatches) {
  TopTenTable table = Table({"BOB", "BOB SMITH", "SYSOP2", "BJ\x9DRN", "AL "});
  // The seven calls are BOB, bobby, sysop, BOB SMITH, the name with \x9B, AL and ALICE: SYSOP is
  // left out only when the log has it in capitals.
  Scan(Call("BOB") + Call("bobby", '*') + Call("SYSOP", '*') + Call("sysop") +
           "  920314 0905    *\r\n" +  // 18 characters: no call, but a new user
           Call("BOB SMITH") + Call("SYSOP2") + Call("bj\x9Brn") + Call("AL") + Call("ALICE"),
       &table);
  EXPECT_EQ(AnalysisState.calls, 7) << "not the line too short, nor SYSOP and SYSOP2 as written";
  // The three asterisks stand on bobby, SYSOP and the short line, so a line that is no call can
  // still add a new user.
  EXPECT_EQ(AnalysisState.newUsers, 3);
  EXPECT_EQ(table.Entry(1).calls, 3) << "BOB, BOBBY, BOB SMITH";
  EXPECT_EQ(table.Entry(2).calls, 1);
  EXPECT_EQ(table.Entry(3).calls, 1) << "counted for the entry though not as a call";
  EXPECT_EQ(table.Entry(4).calls, 1) << "matched after upper-casing";
  EXPECT_EQ(table.Entry(5).calls, 0) << "the entry's trailing blank must stand in the line";
}

TEST_F(CallerLogScan, LongNamesAreComparedToTheirLastCharacter) {
  // Exactly the 25 characters a userName holds, so the entry is stored uncut and a line with 24 of
  // them must not match.
  const std::string z25(25, 'Z');
  TopTenTable table = Table({"KARI NORDMANN", "KARI NORDMANX", "KARI NOR", z25});
  Scan(Call("Kari Nordmann") + Call("KARI NORDMAN") + Call("KARI NORDMANNSEN") + Call(std::string(25, 'z')) +
           Call(std::string(24, 'Z')),
       &table);
  EXPECT_EQ(table.Entry(1).calls, 2) << "not the line that ends one character short";
  EXPECT_EQ(table.Entry(2).calls, 0) << "differs in the last character only";
  EXPECT_EQ(table.Entry(3).calls, 3) << "eight characters, all three KARI NOR... lines";
  EXPECT_EQ(table.Entry(4).calls, 1) << "a name of 25 characters, upper-cased";
}

TEST_F(CallerLogScan, StampComesFromTheFirstLineOnlyAndScansRepeat) {
  TopTenTable table = Table({"BOB"});
  // The first line is too short to be a call but still gives the stamp; the complete one on BOB's
  // line must not replace it.
  const std::string log = "  920314 0x\r\n" + Call("BOB", ' ', "930101 1200");
  Scan(log, &table);
  EXPECT_EQ(AnalysisState.firstCallStamp, "920314 0X") << "columns 3-10 of a 10-character line, upper-cased";
  EXPECT_EQ(AnalysisState.calls, 1);
  TopTenTable again = Table({"BOB"});
  Scan(log, &again);
  EXPECT_EQ(AnalysisState.calls, 1) << "each scan counts afresh";
  EXPECT_EQ(again.Entry(1).calls, 1);
}

// Both reports count the same reading of the log: the first scan counts the
// other report's users too, and the second takes those counts, even when
// the log has changed since; only a user nobody counted yet reads it again.
TEST_F(CallerLogScan, OneReadingServesBothReports) {
  TopTenTable uploaders = Table({"BOB"});
  WriteFile(dir_.File("ACTIVITY.LOG"), Call("BOB") + Call("CAROL", '*') + Call("CAROL"));
  // Must come before the scan: CAROL is not in the uploaders' table, and her two calls are kept
  // only because she is named here.
  CountCallsAlsoOf({"CAROL", "BOB"});
  ScanCallerLog(uploaders.count, uploaders);
  EXPECT_EQ(uploaders.Entry(1).calls, 1);

  // The new log holds one call of CAROL, so the 2 expected below can only come from the kept
  // counts.
  WriteFile(dir_.File("ACTIVITY.LOG"), Call("CAROL") + Call("DAVE"));
  TopTenTable downloaders = Table({"CAROL", "BOB"});
  ScanCallerLog(downloaders.count, downloaders);
  EXPECT_EQ(downloaders.Entry(1).calls, 2) << "counted by the first reading";
  EXPECT_EQ(downloaders.Entry(2).calls, 1);
  EXPECT_EQ(AnalysisState.calls, 3);
  EXPECT_EQ(AnalysisState.newUsers, 1);

  // DAVE was never named, which forces the new reading. CAROL then drops from 2 to 1, since the
  // new counts replace the old ones and are not added to them.
  TopTenTable others = Table({"CAROL", "DAVE"});
  ScanCallerLog(others.count, others);
  EXPECT_EQ(others.Entry(1).calls, 1) << "a table with an uncounted user reads the log again";
  EXPECT_EQ(others.Entry(2).calls, 1);
  EXPECT_EQ(AnalysisState.calls, 2);
}

TEST_F(CallerLogScan, NoLogMissingLogAndEmptyLogCountNothing) {
  TopTenTable table = Table({"BOB"});
  AnalysisState.callerLogName = "";
  // A value no scan here would give, so it shows whether the count was left alone or set to zero.
  AnalysisState.calls = 5;
  ScanCallerLog(table.count, table);
  EXPECT_EQ(AnalysisState.calls, 5) << "without a caller log nothing is touched";

  AnalysisState.callerLogName = ShortString<255>::Cut(dir_.File("MISSING.LOG"));
  ScanCallerLog(table.count, table);
  EXPECT_EQ(AnalysisState.calls, 0);
  EXPECT_EQ(AnalysisState.newUsers, 0);

  AnalysisState.callerLogName = ShortString<255>::Cut(dir_.File("ACTIVITY.LOG"));
  AnalysisState.calls = 5;
  Scan("", &table);
  EXPECT_EQ(AnalysisState.calls, 0);
  EXPECT_EQ(AnalysisState.firstCallStamp, "");
  EXPECT_EQ(table.Entry(1).calls, 0);
}

}  // namespace
