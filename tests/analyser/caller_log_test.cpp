// The caller-log scan: calls, new users, the first stamp and the calls of
// the table's entries, one reading for both reports, and its silence on
// every failure.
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

std::vector<ShortString<25>> Users(const std::vector<std::string>& names) {
  std::vector<ShortString<25>> users;
  for (const std::string& name : names) users.push_back(ShortString<25>::Cut(name));
  return users;
}

class CallerLogScan : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAnalysisState(&state_);
    state_.callerLogName = ShortString<255>::Cut(dir_.File("ACTIVITY.LOG"));
  }
  // A run of its own: one reading for the table's users.
  void Scan(const std::string& log, TopTenTable* table) {
    WriteFile(dir_.File("ACTIVITY.LOG"), log);
    CallerLogReading reading(state_.callerLogName, {});
    ScanCallerLog(table->count, *table, &reading, &state_);
  }
  TempDir dir_;
  AnalysisRecord state_;
};

// A line counts for the listed user whose whole name it is, its trailing
// blanks aside on both sides; the sysop is SYSOP in any letter case.
TEST_F(CallerLogScan, ALineCountsForTheUserWhoseWholeNameItIs) {
  TopTenTable table = Table({"OLE", "OLE BAKKE", "SYSOP2", "BJ\x9DRN", "AL ", "PER"});
  Scan(Call("OLE BAKKE") + Call("ole", '*') + Call("OLE   ") + Call("SYSOP", '*') + Call("Sysop") +
           Call("SYSOP  ") + Call("SYSOPHIA") + "  920314 0905    *\r\n" +  // 18 characters: no call, a new user
           Call("SYSOP2") + Call("bj\x9Brn") + Call("AL") + Call("ALICE") + Call("PERNILLE"),
       &table);
  EXPECT_EQ(state_.calls, 9) << "not the short line, nor the three lines of the sysop";
  EXPECT_EQ(state_.newUsers, 3);
  EXPECT_EQ(table.Entry(1).calls, 2) << "OLE and OLE with blanks, not OLE BAKKE";
  EXPECT_EQ(table.Entry(2).calls, 1);
  EXPECT_EQ(table.Entry(3).calls, 1) << "SYSOP2 is a user like any other";
  EXPECT_EQ(table.Entry(4).calls, 1) << "matched after upper-casing";
  EXPECT_EQ(table.Entry(5).calls, 1) << "the entry's trailing blank aside";
  EXPECT_EQ(table.Entry(6).calls, 0) << "not PERNILLE's calls";
}

// A name is cut to 25 characters, as the transfer log's names are.
TEST_F(CallerLogScan, NamesAreCutTo25Characters) {
  const std::string z25(25, 'Z');
  TopTenTable table = Table({"KARI NORDMANN", "KARI NORDMANX", z25, std::string(24, 'Z')});
  Scan(Call("Kari Nordmann") + Call("KARI NORDMAN") + Call("KARI NORDMANNSEN") + Call(std::string(25, 'z')) +
           Call(std::string(30, 'Z')) + Call(std::string(24, 'Z') + " X"),
       &table);
  EXPECT_EQ(table.Entry(1).calls, 1) << "neither the shorter nor the longer name";
  EXPECT_EQ(table.Entry(2).calls, 0) << "differs in the last character only";
  EXPECT_EQ(table.Entry(3).calls, 2) << "25 characters, and 30 cut to 25";
  EXPECT_EQ(table.Entry(4).calls, 1) << "cut to 25, the 25th character a blank, which is aside";
}

TEST_F(CallerLogScan, StampComesFromTheFirstLineOnly) {
  TopTenTable table = Table({"BOB"});
  Scan("  920314 0x\r\n" + Call("BOB", ' ', "930101 1200"), &table);
  EXPECT_EQ(state_.firstCallStamp, "920314 0X") << "columns 3-10 of a 10-character line, upper-cased";
  EXPECT_EQ(state_.calls, 1);
  EXPECT_EQ(table.Entry(1).calls, 1);
}

// Both reports count the same reading of the log, made for both lists'
// users by the first report that asks, even when the log has changed since;
// only a user nobody counted yet reads it again.
TEST_F(CallerLogScan, OneReadingServesBothReports) {
  WriteFile(dir_.File("ACTIVITY.LOG"), Call("BOB") + Call("CAROL", '*') + Call("CAROL"));
  CallerLogReading reading(state_.callerLogName, Users({"BOB", "CAROL"}));
  TopTenTable uploaders = Table({"BOB"});
  ScanCallerLog(uploaders.count, uploaders, &reading, &state_);
  EXPECT_EQ(uploaders.Entry(1).calls, 1);

  WriteFile(dir_.File("ACTIVITY.LOG"), Call("CAROL") + Call("DAVE"));
  TopTenTable downloaders = Table({"CAROL", "BOB"});
  ScanCallerLog(downloaders.count, downloaders, &reading, &state_);
  EXPECT_EQ(downloaders.Entry(1).calls, 2) << "counted by the first reading";
  EXPECT_EQ(downloaders.Entry(2).calls, 1);
  EXPECT_EQ(state_.calls, 3);
  EXPECT_EQ(state_.newUsers, 1);

  TopTenTable others = Table({"CAROL", "DAVE"});
  ScanCallerLog(others.count, others, &reading, &state_);
  EXPECT_EQ(others.Entry(1).calls, 1) << "a table with an uncounted user reads the log again";
  EXPECT_EQ(others.Entry(2).calls, 1);
  EXPECT_EQ(state_.calls, 2);
}

TEST_F(CallerLogScan, NoLogMissingLogAndEmptyLogCountNothing) {
  TopTenTable table = Table({"BOB"});
  state_.callerLogName = "";
  state_.calls = 5;
  CallerLogReading none(state_.callerLogName, {});
  ScanCallerLog(table.count, table, &none, &state_);
  EXPECT_EQ(state_.calls, 5) << "without a caller log nothing is touched";

  state_.callerLogName = ShortString<255>::Cut(dir_.File("MISSING.LOG"));
  CallerLogReading missing(state_.callerLogName, {});
  ScanCallerLog(table.count, table, &missing, &state_);
  EXPECT_EQ(state_.calls, 0);
  EXPECT_EQ(state_.newUsers, 0);

  state_.callerLogName = ShortString<255>::Cut(dir_.File("ACTIVITY.LOG"));
  state_.calls = 5;
  Scan("", &table);
  EXPECT_EQ(state_.calls, 0);
  EXPECT_EQ(state_.firstCallStamp, "");
  EXPECT_EQ(table.Entry(1).calls, 0);
}

// The name is taken as the reader gives lines, with room to read past them.
TEST(CallerName, UpperCasedCutAndWithoutTrailingBlanks) {
  struct Case {
    std::string line;
    bool named;
    std::string name;
  };
  const std::string head(19, '.');
  for (const Case& c : std::vector<Case>{
           {head, false, ""},
           {head + " ", true, ""},
           {head + "bj\x9Brn \x86sen  ", true, "BJ\x9DRN \x8FSEN"},
           {head + std::string(24, 'a') + " b", true, std::string(24, 'A')},
           {head + std::string(26, 'x'), true, std::string(25, 'X')},
           {head + "A\tB ", true, "A\tB"},
       }) {
    SCOPED_TRACE(c.line);
    std::string padded = c.line + std::string(64, ' ');
    CallerName name;
    EXPECT_EQ(TakeCallerName(std::string_view(padded.data(), c.line.size()), &name), c.named);
    if (c.named) {
      EXPECT_EQ(name.view(), c.name);
    }
  }
}

// The listed names and the lines' names they count: names that share their
// first characters or their length, names that are the same, a name with a
// NUL and the empty one, in a list the hash separates and in one of more
// names than it takes, which is compared name by name; both ways count each
// line for the names that are its whole name, upper-cased and cut to 25.
TEST(ListedNames, EachNameCountsTheLinesThatAreItWhole) {
  std::vector<std::string> few = {"OLE BAKKE 12", "OLE BAKKE 13", "OLE BAKKE 1", "OLE", std::string(25, 'X'),
                                  std::string(24, 'X') + "Y", "OLE BAKKE 12", std::string("A\0B", 3), ""};
  std::vector<std::string> many = few;
  for (int i = 0; i < 100; ++i) many.push_back("USER " + std::to_string(i));
  const std::string head(19, '.');
  for (const std::vector<std::string>* names : {&few, &many}) {
    std::vector<std::string_view> views(names->begin(), names->end());
    ListedNames hashed(views);
    ListedNames everyName(views, ListedNames::Match::kEveryName);
    EXPECT_EQ(hashed.hashed(), names == &few);
    EXPECT_FALSE(everyName.hashed());
    // Each name i + 1 times in lower case, and names that only begin or
    // end alike.
    std::vector<std::string> lines;
    for (size_t i = 0; i < names->size(); ++i) {
      const std::string& name = (*names)[i];
      lines.insert(lines.end(), i + 1, name);
      lines.push_back(name + "0");
      lines.push_back(name.substr(0, name.size() / 2));
    }
    std::vector<int32_t> expected(names->size(), 0);
    for (const std::string& text : lines) {
      std::string lower = text;
      for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      std::string padded = head + lower + "   " + std::string(64, '?');
      CallerName name;
      ASSERT_TRUE(TakeCallerName(std::string_view(padded.data(), head.size() + lower.size() + 3), &name));
      hashed.Count(name);
      everyName.Count(name);
      std::string whole(WithoutTrailingBlanks(std::string_view(text).substr(0, 25)));
      for (size_t i = 0; i < names->size(); ++i) expected[i] += whole == (*names)[i];
    }
    for (size_t i = 0; i < names->size(); ++i) {
      SCOPED_TRACE((*names)[i]);
      EXPECT_EQ(hashed.CallsOf(i), expected[i]);
      EXPECT_EQ(everyName.CallsOf(i), expected[i]);
    }
    EXPECT_EQ(expected[0], 1 + 7);  // OLE BAKKE 12 is entries 0 and 6
  }
}

// Every caller of a log as the callers' report counts them: thousands of
// names (so the table grows many times), each counted as often as it calls,
// in the order of first calls, and a name with a NUL at its end apart from
// the name without it.
TEST(EveryCaller, EachNameItsCallsInTheOrderOfFirstCalls) {
  const std::string head(19, '.');
  auto nameOf = [&](const std::string& text) {
    std::string padded = head + text + std::string(64, ' ');
    CallerName name;
    EXPECT_TRUE(TakeCallerName(std::string_view(padded.data(), head.size() + text.size()), &name));
    return name;
  };
  EveryCaller every;
  constexpr int kCallers = 5000;
  for (int round = 0; round < 7; ++round) {
    for (int i = round; i < kCallers; ++i) {
      if (i % 7 >= round) every.Count(nameOf("caller " + std::to_string(i)));
    }
  }
  every.Count(nameOf("AB"));
  every.Count(nameOf(std::string("AB\0", 3)));
  every.Count(nameOf("ab"));
  const std::vector<CallerCount>& callers = every.callers();
  ASSERT_EQ(callers.size(), static_cast<size_t>(kCallers + 2));
  for (int i = 0; i < kCallers; ++i) {
    EXPECT_EQ(callers[i].name, "CALLER " + std::to_string(i));
    EXPECT_EQ(callers[i].calls, i % 7 + 1) << i;
  }
  EXPECT_EQ(callers[kCallers].name, "AB");
  EXPECT_EQ(callers[kCallers].calls, 2);
  EXPECT_EQ(callers[kCallers + 1].name, std::string("AB\0", 3));
  EXPECT_EQ(callers[kCallers + 1].calls, 1);
}

}  // namespace
