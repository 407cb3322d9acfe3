// Runs of KW_TALLY on hostile board directories: the logs written into a
// fresh directory, the built program run there with no arguments, and what
// the run wrote, to be held against the reference model.
#ifndef KW_TESTS_HOSTILE_HOSTILE_BOARD_H_
#define KW_TESTS_HOSTILE_HOSTILE_BOARD_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "tests/analyser/tally_fixture.h"
#include "tests/support/reference_model.h"
#include "tests/support/seeded_bytes.h"
#include "tests/support/test_support.h"

namespace hostile {

using reference_model::Board;

inline void WriteBoard(const TempDir& dir, const Board& board) {
  WriteFile(dir.File("FILES.LOG"), board.transferLog);
  if (board.hasCallerLog) WriteFile(dir.File("ACTIVITY.LOG"), board.callerLog);
}

// A finished run: exit code 0, every progress line and the closing line and
// nothing else on the console (a sanitizer report would show there), the
// reports as the model has them, and no scratch file left behind.
inline void ExpectReportsAsModelled(const TempDir& dir, const Board& expected) {
  RunResult run = tally_fixture::RunTallyIn(dir);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.console, tally_fixture::kFinishedRun);
  EXPECT_EQ(ReportsIn(dir), reference_model::Analyse(expected));
  for (const char* scratch : {"KW_UP.TMP", "KW_DN.TMP", "KW_STAT.TMP"}) {
    EXPECT_FALSE(PathExists(dir.File(scratch))) << scratch;
  }
}

using Bytes = SeededBytes;

}  // namespace hostile

#endif  // KW_TESTS_HOSTILE_HOSTILE_BOARD_H_
