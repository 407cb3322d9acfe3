// KW_TALLY on terminals that ask for less: NO_COLOR gets no colour sequence,
// TERM=dumb the plain text a pipe gets.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "tests/console/console_child.h"
#include "tests/support/test_support.h"

namespace {

using console_child::ProgramOnATerminal;
using console_child::ReadFor;
using console_child::WaitWithin;

// What the run writes to the terminal, to its end.
std::string TerminalOutput(const std::vector<std::string>& environment, bool rawOutput) {
  TempDir board;
  CopySampleBoard(board);
  ProgramOnATerminal tally(KW_TALLY_PATH, board.path(), environment, rawOutput);
  std::string output = ReadFor(tally.master, "\r\n\r\n\r\n", 10000);
  output += ReadFor(tally.master, "", 300);
  EXPECT_EQ(WaitWithin(tally.pid, 5000).exitCode, 0);
  return output;
}

const std::regex kColourSequence("\x1b\\[[0-9;]*m");

TEST(TallyTerminal, NoColorSetsNoColour) {
  ASSERT_TRUE(std::regex_search(TerminalOutput({}, false), kColourSequence)) << "colours without it";
  std::string output = TerminalOutput({"NO_COLOR=1"}, false);
  EXPECT_NE(output.find("DONE !"), std::string::npos);
  EXPECT_NE(output.find("\x1b[H\x1b[2J"), std::string::npos) << "still a terminal";
  EXPECT_FALSE(std::regex_search(output, kColourSequence)) << output;
}

TEST(TallyTerminal, TermDumbGetsThePlainTextOfAPipe) {
  TempDir board;
  CopySampleBoard(board);
  RunResult piped = RunProgram(KW_TALLY_PATH, {}, board.path());
  ASSERT_EQ(piped.exitCode, 0);
  EXPECT_EQ(TerminalOutput({"TERM=dumb"}, true), piped.output);
}

}  // namespace
