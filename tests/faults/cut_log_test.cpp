// A log cut by another process while the run reads it. The logs are read
// from a mapping of them, whose pages the cut takes away: the transfer log's
// reading then fails with its phase's message, and the caller log's scan
// ends quietly, as a failed read of either does; neither run ends with
// SIGBUS, and the transfer log's failure tells why on standard error. The seam build stalls the log's second read (the mapping's
// second 64 KiB) while the test cuts the log to its first page.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "tests/faults/faults_fixture.h"

namespace {

using namespace faults_fixture;

const std::string kStalled = "KW_FAULT: stalled\n";

// The number of the call that is the second read of the log.
long SecondReadOf(const TempDir& dir, const std::string& log) {
  TempDir trace;
  RunProgramWith(TallyIn(dir, KW_TALLY_FAULTS_PATH, {"KW_FAULT_TRACE=" + trace.File("trace")}));
  int reads = 0;
  for (const TracedCall& call : ReadTrace(trace.File("trace"))) {
    if (call.kind == "read" && call.path == log && ++reads == 2) return call.n;
  }
  return 0;
}

TEST(CutLog, ALogCutWhileTheRunReadsItIsAFailedReading) {
  struct Case {
    const char* log;
    std::string console;
    std::string errors;  // after the seam's line
  } cases[] = {
      {"FILES.LOG", kProgressStart + ErrorLines("Could not create temporary files !"),
       "KW_TALLY: FILES.LOG: cut short by another process while it was read\n"},
      {"ACTIVITY.LOG", kFinishedRun, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.log);
    TempDir dir;
    std::string transfers, calls;
    for (int i = 0; i < 20000; ++i) {
      transfers += Transfer(i % 4 ? 'D' : 'U', "F" + std::to_string(i % 90) + ".ZIP", "USER" + std::to_string(i % 70));
      calls += Call("USER" + std::to_string(i % 70));
    }
    WriteFile(dir.File("FILES.LOG"), transfers);
    WriteFile(dir.File("ACTIVITY.LOG"), calls);
    long read = SecondReadOf(dir, c.log);
    ASSERT_GT(read, 0);
    Child run;
    ASSERT_TRUE(run.Start(TallyIn(dir, KW_TALLY_FAULTS_PATH, {"KW_FAULT_STALL=read:" + std::to_string(read)})));
    ASSERT_TRUE(run.WaitForErrors(kStalled)) << run.Errors();
    ASSERT_EQ(truncate(dir.File(c.log).c_str(), 4096), 0);
    RunResult outcome = run.Wait();
    EXPECT_EQ(outcome.signal, 0);
    EXPECT_EQ(outcome.exitCode, c.console == kFinishedRun ? 0 : 1);
    EXPECT_EQ(outcome.console, c.console);
    EXPECT_EQ(outcome.errors, kStalled + c.errors);
  }
}

}  // namespace
