// A run of KW_TALLY's phases inside the test process: a board directory
// made the current one, the progress lines sent nowhere, and the run as
// KW_TALLY makes it with no arguments, its status returned.
#ifndef KW_TESTS_SUPPORT_IN_PROCESS_RUN_H_
#define KW_TESTS_SUPPORT_IN_PROCESS_RUN_H_

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "analyser/driver.h"
#include "analyser/log_reading.h"
#include "common/program_exit.h"
#include "platform/command_line.h"
#include "tests/support/test_support.h"

class InProcessRun {
 public:
  explicit InProcessRun(const TempDir& dir) {
    EXPECT_NE(getcwd(home_, sizeof home_), nullptr);
    EXPECT_EQ(chdir(dir.path().c_str()), 0);
    fflush(stdout);
    stdout_ = dup(STDOUT_FILENO);
    int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    dup2(null, STDOUT_FILENO);
    close(null);
  }
  ~InProcessRun() {
    dup2(stdout_, STDOUT_FILENO);
    close(stdout_);
    EXPECT_EQ(chdir(home_), 0);
  }
  InProcessRun(const InProcessRun&) = delete;
  InProcessRun& operator=(const InProcessRun&) = delete;

  PhaseStatus Run(LogReading* reading) {
    static char program[] = "KW_TALLY";
    static char* argv[] = {program, nullptr};
    SetCommandLine(1, argv);
    AnalysisRecord state;
    ResetAnalysisState(&state);
    ResolveLogNames(&state);
    PhaseStatus status = RunAnalysis(&state, reading);
    RemoveDoomedFiles();  // what the way out of a failed run removes
    return status;
  }

 private:
  char home_[4096];
  int stdout_ = -1;
};

#endif  // KW_TESTS_SUPPORT_IN_PROCESS_RUN_H_
