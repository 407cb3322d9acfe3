// The two programs run as a user runs them, meeting the signals and limits a
// Unix system deals out: each ends the way it is meant to, or goes on.
#include <gtest/gtest.h>

#include <string>

#include "tests/analyser/tally_fixture.h"
#include "tests/support/test_support.h"

namespace {

using tally_fixture::Transfer;

// Forty users: the user scratch files take 2560 bytes each.
std::string FortyUsers() {
  std::string transfers;
  for (int u = 0; u < 40; ++u) transfers += Transfer('U', "A.ZIP", "USER" + std::to_string(u));
  return transfers;
}

TEST(TallySignals, AFileSizeLimitFailsTheWriteAndThePhaseSaysSo) {
  TempDir board;
  WriteFile(board.File("FILES.LOG"), FortyUsers());
  // A real limit set by the shell, with SIGXFSZ at its default action.
  RunResult run = RunProgram("/bin/sh", {"-c", "trap - XFSZ; ulimit -f 2; exec '" KW_TALLY_PATH "'"}, board.path());
  EXPECT_EQ(run.signal, 0) << "ended by a signal";
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.output.find("ERROR :  Could not create temporary files !"), std::string::npos) << run.output;
}

}  // namespace
