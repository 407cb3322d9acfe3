// The C runtime's split of a Windows command line, and the tail after the
// program name that the switches are read from.
#include "common/crt_command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs a table of command lines through SplitCrtCommandLine, one call per row, and compares the
// arguments and the raw rest of the line. U widens one char at a time, which gives correct UTF-16
// only for ASCII text.
std::u16string U(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

TEST(CrtCommandLine, SplitsAsTheCRuntimeDoes) {
  struct Case {
    // Within the program name a backslash does not escape a quote: "C:\A\" B ends the name at the
    // second quote and leaves B.
    std::string line;
    // Before a quote backslashes pair up: two give one and the quote still delimits, three give
    // one and a literal quote.
    std::vector<std::string> arguments;
    std::string tail;
  } cases[] = {
      {"KW_TALLY.EXE", {}, ""},
      {"KW_TALLY.EXE /?", {"/?"}, " /?"},
      {"KW_TALLY.EXE  XFER.LOG\tCALLERS.LOG ", {"XFER.LOG", "CALLERS.LOG"}, "  XFER.LOG\tCALLERS.LOG "},
      {"\"C:\\Board Tools\\KW_TALLY.EXE\" A", {"A"}, " A"},
      {"C:\\KW\\KW_TALLY.EXE \"MY LOG.TXT\" B", {"MY LOG.TXT", "B"}, " \"MY LOG.TXT\" B"},
      {"KW_TALLY.EXE /h?", {"/h?"}, " /h?"},
      {"P a\"b c\"d", {"ab cd"}, " a\"b c\"d"},
      {"P \"\"", {""}, " \"\""},
      {"P \"a\"\"b\"", {"a\"b"}, " \"a\"\"b\""},
      {"P a\\\"b", {"a\"b"}, " a\\\"b"},
      {"P a\\\\\"b c\"", {"a\\b c"}, " a\\\\\"b c\""},
      {"P a\\\\\\\"b", {"a\\\"b"}, " a\\\\\\\"b"},
      {"P C:\\DIR\\ x", {"C:\\DIR\\", "x"}, " C:\\DIR\\ x"},
      {"P \"unclosed quote", {"unclosed quote"}, " \"unclosed quote"},
      {"\"P Q\"R S", {"S"}, " S"},
      {"\"C:\\A\\\" B", {"B"}, " B"},
  };
  for (const Case& c : cases) {
    CrtCommandLine split = SplitCrtCommandLine(U(c.line));
    std::vector<std::u16string> want;
    for (const std::string& a : c.arguments) want.push_back(U(a));
    EXPECT_EQ(split.arguments, want) << c.line;
    EXPECT_EQ(split.tail, U(c.tail)) << c.line;
  }
}

}  // namespace
