// A log cut by another process while the run reads it. The logs are read
// from a mapping of them, whose pages the cut takes away: the transfer log's
// reading then fails with its phase's message, and the caller log's scan
// ends quietly, as a failed read of either does; neither run ends with
// SIGBUS. The seam build stalls the log's second read (the mapping's
// second 64 KiB) while the test cuts the log to its first page.
#include <gtest/gtest.h>

#include <unistd.h>

#include <sstream>
#include <string>

#include "tests/faults/faults_fixture.h"

namespace {

using namespace faults_fixture;

const std::string kStalled = "KW_FAULT: stalled\n";

// The number of the call that is the second read of the log.
long SecondReadOf(const TempDir& dir, const std::string& log) {
  TempDir trace;
  RunProgramWith(TallyIn(dir, KW_TALLY_FAULTS_PATH, {"KW_FAULT_TRACE=" + trace.File("trace")}));
  std::istringstream in(ReadFile(trace.File("trace")));
  std::string kind, state, path;
  long n = 0, reads = 0;
  size_t bytes = 0;
  while (in >> kind >> n >> bytes >> state >> path) {
    if (kind == "read" && path == log && ++reads == 2) return n;
  }
  return 0;
}

TEST(CutLog, ALogCutWhileTheRunReadsItIsAFailedReading) {
  struct Case {
    const char* log;
    std::string console;
  } cases[] = {
      {"FILES.LOG", kSorting + ErrorLines("Could not create temporary files !")},
      {"ACTIVITY.LOG", kFinishedRun},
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
    ASSERT_TRUE(run.WaitForOutput(kStalled)) << run.Output();
    ASSERT_EQ(truncate(dir.File(c.log).c_str(), 4096), 0);
    Outcome outcome = run.Wait();
    EXPECT_EQ(outcome.signal, 0);
    EXPECT_EQ(outcome.exitCode, c.console == kFinishedRun ? 0 : 1);
    std::string console = outcome.console;
    console.erase(console.find(kStalled), kStalled.size());  // the seam's line, where the stall came
    EXPECT_EQ(console, c.console);
  }
}

}  // namespace
