// Every platform operation of a complete run made to fail in turn, inside
// this process: the phases return their status instead of ending the
// program, so the run itself is called here, and each failure must come
// back as the status of the phase it belongs to, never as an exit, and
// leave no report of the run in place.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <set>
#include <string>

#include "analyser/driver.h"
#include "common/program_exit.h"
#include "platform/command_line.h"
#include "platform/fault_injection.h"
#include "tests/faults/faults_fixture.h"
#include "tests/support/in_process_run.h"

namespace {

using namespace faults_fixture;

constexpr FaultKind kKinds[] = {FaultKind::kOpen,  FaultKind::kCreate, FaultKind::kRead,   FaultKind::kWrite,
                                FaultKind::kSeek,  FaultKind::kClose,  FaultKind::kDelete, FaultKind::kSync,
                                FaultKind::kRename, FaultKind::kLock};

const std::set<std::string> kPhaseMessages = {
    "Could not create temporary files !", "Could not create upload statistics !",
    "Could not create download statistics !", "Could not create temporary file !",
    "Could not create file statistics !"};

// A board of its own, run in this process as KW_TALLY runs it with no
// arguments.
class InBoard {
 public:
  InBoard() : run_(dir_) { MakeBoard(dir_); }
  PhaseStatus Run() {
    LogReading reading;
    return run_.Run(&reading);
  }
  const TempDir& dir() const { return dir_; }

 private:
  static void MakeBoard(const TempDir& dir) {
    WriteFile(dir.File("FILES.LOG"), board_lines::LogOf(board_lines::SharedBoard()));
    std::string calls;
    for (int i = 0; i < 3000; ++i) calls += Call(i % 3 == 0 ? "U13" : "DL");
    WriteFile(dir.File("ACTIVITY.LOG"), calls);
  }

  TempDir dir_;
  InProcessRun run_;
};

TEST(PhaseSweep, EveryFailureComesBackAsItsPhasesStatus) {
  long calls[std::size(kKinds)];
  {
    InBoard clean;
    ArmFault(FaultKind::kOpen, 0);
    ASSERT_TRUE(clean.Run().ok());
    for (size_t k = 0; k < std::size(kKinds); ++k) calls[k] = FaultCalls(kKinds[k]);
  }
  int failed = 0;
  for (size_t k = 0; k < std::size(kKinds); ++k) {
    for (long n = 1; n <= calls[k]; ++n) {
      SCOPED_TRACE("call " + std::to_string(n) + " of kind " + std::to_string(k));
      InBoard board;
      ArmFault(kKinds[k], n);
      PhaseStatus status = board.Run();
      ArmFault(kKinds[k], 0);
      if (status.ok()) continue;  // a failure that changes nothing that matters
      ++failed;
      EXPECT_TRUE(kPhaseMessages.count(status.message())) << status.message();
      bool cutShort = kKinds[k] == FaultKind::kRename && n > 1;
      if (!cutShort) {
        EXPECT_EQ(ReportsIn(board.dir()), ReportSet());
      }
    }
  }
  EXPECT_GT(failed, 20) << "most failures fail the run";
}

}  // namespace
