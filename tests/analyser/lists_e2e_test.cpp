// The lists for scripts and the top callers, against the text reports of
// the same run and against counts this test makes itself: the JSON holds
// exactly the reports' entries, KW_CALL10.TXT the callers the caller log
// gives, the title stands in the activity line, and a bad file or title
// says why and leaves the earlier set as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "common/cp865_unicode.h"
#include "tests/support/board_lines.h"
#include "tests/support/require_tool.h"
#include "tests/support/test_support.h"

namespace {

using board_lines::Call;
using board_lines::Transfer;

// Fourteen users, so that each list is cut at ten; names a page or a
// script must take as text; eighteen files.
const std::vector<std::string> kUsers = {
    "BJ\x9BRN \x86SEN", "\x91RLIG \x9BSTBY", "OLE", "OLE BAKKE", "<script>alert(1)</script>", "TOM & JERRY",
    "SAY \"HI\" \\ THERE", "KARI", "PER", "PERNILLE", "SYSOPHIA", "ANN", "BEN", "DAG"};

std::string TransferLog() {
  std::string log;
  for (int i = 0; i < 400; ++i) {
    const std::string& user = kUsers[static_cast<size_t>((i * 7 + i / 13) % kUsers.size())];
    log += Transfer(i % 5 == 0 ? 'U' : 'D', "F" + std::to_string(i % 18) + ".ZIP", user);
  }
  return log;
}

std::string CallerLog() {
  std::string log;
  for (int i = 0; i < 300; ++i) {
    const std::string& user = kUsers[static_cast<size_t>((i * 5 + i / 11) % kUsers.size())];
    log += Call(i % 9 == 0 ? "sysop" : user, i % 17 == 0 ? '*' : ' ');
  }
  return log + "  short line\r\n";
}

std::vector<std::string> Lines(const std::string& crlfText) {
  std::vector<std::string> lines;
  std::istringstream in(crlfText);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(Cp865ToUtf8(line));
  }
  return lines;
}

// The output of jq on the file; empty when it fails.
std::string Jq(const std::string& filter, const std::string& file) {
  std::string command = "jq -r '" + filter + "' '" + file + "' 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return {};
  std::string out;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  return pclose(pipe) == 0 ? out : std::string();
}

// Rows of fields, as the filters below give them: each field turned into
// text and joined by the unit separator, which no name holds.
std::vector<std::vector<std::string>> Rows(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> fields;
    std::istringstream cells(line);
    for (std::string cell; std::getline(cells, cell, '\x1f');) fields.push_back(cell);
    rows.push_back(fields);
  }
  return rows;
}

// A name in UTF-8 filled with full stops to the width in characters.
std::string Dotted(std::string name, size_t width) {
  size_t characters = 0;
  for (unsigned char c : name) characters += (c & 0xC0) != 0x80;
  if (characters < width) name.append(width - characters, '.');
  return name;
}

std::string Right(const std::string& text, size_t width) {
  return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

std::string Entry(const std::string& rank, const std::string& name, const std::string& first,
                  const std::string& second, const std::string& third) {
  std::string number = "[" + rank + "]";
  number.resize(std::max<size_t>(number.size(), 4), ' ');
  return number + "  " + Dotted(name, 25) + "   " + Right(first, 8) + std::string(8, ' ') + Right(second, 8) +
         std::string(6, ' ') + Right(third, 8);
}

class Lists : public ::testing::Test {
 protected:
  void SetUp() override {
    KW_REQUIRE_TOOL(system("jq --version > /dev/null 2>&1") == 0, "jq");
    WriteFile(dir_.File("FILES.LOG"), TransferLog());
    WriteFile(dir_.File("ACTIVITY.LOG"), CallerLog());
  }
  RunResult Tally(const std::vector<std::string>& args) { return RunProgram(KW_TALLY_PATH, args, dir_.path()); }
  std::vector<std::string> Report(const char* name) { return Lines(ReadFile(dir_.File(name))); }
  TempDir dir_;
};

TEST_F(Lists, TheJsonHoldsExactlyTheReportsEntries) {
  RunResult run = Tally({"--callers", "--json=LISTS.JSON"});
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  const std::string json = dir_.File("LISTS.JSON");
  ASSERT_NE(Jq(".", json), "") << "a JSON document";

  struct UserList {
    const char* key;
    const char* report;
    const char* first;
    const char* second;
  } lists[] = {{"uploaders", "KW_UP10.TXT", "uploads", "downloads"},
               {"downloaders", "KW_DN10.TXT", "downloads", "uploads"}};
  for (const UserList& list : lists) {
    SCOPED_TRACE(list.key);
    std::vector<std::string> report = Report(list.report);
    auto rows = Rows(Jq(std::string(".") + list.key + "[] | [.rank, .name, ." + list.first + ", ." + list.second +
                            ", (.calls // \"n/a\")] | map(tostring) | join(\"\\u001f\")",
                        json));
    ASSERT_EQ(rows.size(), 10u);
    for (size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(Entry(rows[i][0], rows[i][1], rows[i][2], rows[i][3], rows[i][4]), report[3 + i]);
    }
  }
  std::vector<std::string> callers = Report("KW_CALL10.TXT");
  auto callerRows = Rows(Jq(".callers[] | [.rank, .name, .calls] | map(tostring) | join(\"\\u001f\")", json));
  ASSERT_EQ(callerRows.size(), 10u);
  for (size_t i = 0; i < callerRows.size(); ++i) {
    EXPECT_EQ(callers[3 + i].substr(0, 43), Entry(callerRows[i][0], callerRows[i][1], callerRows[i][2], "", "").substr(0, 43));
  }
  std::vector<std::string> files = Report("KW_DNFIL.TXT");
  auto fileRows = Rows(Jq(".files[] | [.rank, .name, .downloads] | map(tostring) | join(\"\\u001f\")", json));
  ASSERT_EQ(fileRows.size(), 15u);
  for (size_t i = 0; i < fileRows.size(); ++i) {
    std::string number = "[" + fileRows[i][0] + "]";
    number.resize(std::max<size_t>(number.size(), 4), ' ');
    std::string name = fileRows[i][1];
    name.resize(12, ' ');
    EXPECT_EQ(number + "    " + Dotted(name, 20) + Right(fileRows[i][2], 8), files[2 + i]);
  }
  // The totals, as the reports print them.
  auto totals = Rows(Jq(".totals | [.uploads, .downloads, .downloadSessions, .differentFiles, .calls, .newUsers] | map(tostring) | join(\"\\u001f\")", json));
  ASSERT_EQ(totals.size(), 1u);
  std::vector<std::string> up = Report("KW_UP10.TXT");
  EXPECT_NE(std::find(up.begin(), up.end(), "Total downloads : " + Right(totals[0][1], 6) + std::string(28, ' ') +
                                                "Total calls : " + Right(totals[0][4], 6)),
            up.end());
  EXPECT_NE(std::find(up.begin(), up.end(), "Total uploads   : " + Right(totals[0][0], 6) + std::string(28, ' ') +
                                                "New users   : " + Right(totals[0][5], 6)),
            up.end());
  EXPECT_EQ(files.back(), totals[0][2] + " download sessions on " + totals[0][3] + " different files.");
  EXPECT_EQ(Jq(".transferLog, .callerLog, .period, .totals.firstCall", json),
            "FILES.LOG\nACTIVITY.LOG\nnull\n1992-03-14T09:05\n");
}

// The callers' report against this test's own count of the caller log:
// the name from column 20, upper-cased, cut to 25, trailing blanks aside;
// the sysop's lines and the short ones count for nobody; ties in the order
// of first call.
TEST_F(Lists, TheCallersReportIsTheCallerLogsOwnCount) {
  RunResult run = Tally({"--callers"});
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  std::vector<std::pair<std::string, int>> counts;
  std::istringstream in(CallerLog());
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() < 20) continue;
    std::string name = line.substr(19, 25);
    for (char& c : name) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
      if (c == '\x91') c = '\x92';
      if (c == '\x9B') c = '\x9D';
      if (c == '\x86') c = '\x8F';
    }
    while (!name.empty() && name.back() == ' ') name.pop_back();
    if (name == "SYSOP") continue;
    auto at = std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == name; });
    if (at == counts.end()) {
      counts.emplace_back(name, 1);
    } else {
      ++at->second;
    }
  }
  std::stable_sort(counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  std::vector<std::string> report = Report("KW_CALL10.TXT");
  EXPECT_EQ(report[0], "TOP 10 CALLERS");
  EXPECT_EQ(report[1], std::string(29, ' ') + "         Calls         Uploads       Dnloads");
  for (size_t i = 0; i < 10; ++i) {
    EXPECT_EQ(report[3 + i].substr(0, 43), Entry(std::to_string(i + 1), Cp865ToUtf8(counts[i].first),
                                                 std::to_string(counts[i].second), "", "")
                                               .substr(0, 43));
  }
  EXPECT_EQ(report[14].substr(0, 27), "System activity from file \"");
}

TEST_F(Lists, TheTitleStandsInTheActivityLine) {
  RunResult run = Tally({"--caller-log-title=Nodes 1–4, Ålesund"});
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  std::vector<std::string> report = Report("KW_UP10.TXT");
  EXPECT_NE(std::find(report.begin(), report.end(),
                      "System activity from file \"Nodes 1?4, Ålesund\", created 14/03/92 at 09:05."),
            report.end())
      << "the dash that code page 865 lacks becomes ?";
}

// One line on standard error and exit code 1; the earlier set as it was.
TEST_F(Lists, ABadFileOrTitleLeavesTheEarlierSet) {
  ASSERT_EQ(Tally({"--callers", "--json=LISTS.JSON"}).exitCode, 0);
  const ReportSet earlier = ReportsIn(dir_);
  const std::string earlierJson = ReadFile(dir_.File("LISTS.JSON"));
  WriteFile(dir_.File("FILES.LOG"), Transfer('D', "OTHER.ZIP", "SOMEONE ELSE"));
  struct Case {
    std::vector<std::string> args;
    std::string line;
  } cases[] = {
      {{"--callers", "--json=NO/SUCH/DIR/LISTS.JSON"}, "KW_TALLY: NO/SUCH/DIR/LISTS.JSON.NEW: No such file or directory"},
      {{"--callers", "--json=LISTS.JSON", "--html=NO/SUCH/PAGE.HTM"}, "KW_TALLY: NO/SUCH/PAGE.HTM.NEW: No such file or directory"},
      {{"--json="}, "KW_TALLY: --json: a file name is needed"},
      {{"--html=PAGES/"}, "KW_TALLY: --html: not a name of a file"},
      {{"--caller-log-title=A\tB"}, "KW_TALLY: --caller-log-title: a title holds no control characters"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    RunResult run = Tally(c.args);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.errors, c.line + "\n");
    EXPECT_EQ(ReportsIn(dir_), earlier);
    EXPECT_EQ(ReadFile(dir_.File("LISTS.JSON")), earlierJson);
    for (const char* left : {"KW_UP10.NEW", "KW_DN10.NEW", "KW_CALL10.NEW", "KW_DNFIL.NEW", "LISTS.JSON.NEW",
                             "KW_TALLY.PUB"}) {
      EXPECT_FALSE(PathExists(dir_.File(left))) << left;
    }
  }
  // A run without --callers takes the callers' report of the earlier set
  // away with it, so that an old list never passes for the new analysis.
  ASSERT_EQ(Tally({}).exitCode, 0);
  EXPECT_FALSE(PathExists(dir_.File("KW_CALL10.TXT")));
}

}  // namespace
