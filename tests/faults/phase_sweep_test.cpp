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

namespace {

using namespace faults_fixture;

constexpr FaultKind kKinds[] = {FaultKind::kOpen,  FaultKind::kCreate, FaultKind::kRead,   FaultKind::kWrite,
                                FaultKind::kSeek,  FaultKind::kClose,  FaultKind::kDelete, FaultKind::kSync,
                                FaultKind::kRename, FaultKind::kLock};

const std::set<std::string> kPhaseMessages = {
    "Could not create temporary files !", "Could not create upload statistics !",
    "Could not create download statistics !", "Could not create temporary file !",
    "Could not create file statistics !"};

// A board of its own as the current directory, the progress lines sent
// nowhere, and the run as KW_TALLY makes it with no arguments.
class InBoard {
 public:
  InBoard() {
    WriteFile(dir_.File("FILES.LOG"), board_lines::LogOf(board_lines::SharedBoard()));
    std::string calls;
    for (int i = 0; i < 3000; ++i) calls += Call(i % 3 == 0 ? "U13" : "DL");
    WriteFile(dir_.File("ACTIVITY.LOG"), calls);
    EXPECT_NE(getcwd(home_, sizeof home_), nullptr);
    EXPECT_EQ(chdir(dir_.path().c_str()), 0);
    fflush(stdout);
    stdout_ = dup(STDOUT_FILENO);
    int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    dup2(null, STDOUT_FILENO);
    close(null);
  }
  ~InBoard() {
    dup2(stdout_, STDOUT_FILENO);
    close(stdout_);
    EXPECT_EQ(chdir(home_), 0);
  }
  PhaseStatus Run() {
    static char program[] = "KW_TALLY";
    static char* argv[] = {program, nullptr};
    SetCommandLine(1, argv);
    AnalysisRecord state;
    ResetAnalysisState(&state);
    ResolveLogNames(&state);
    LogReading reading;
    PhaseStatus status = RunAnalysis(&state, &reading);
    RemoveDoomedFiles();  // what the way out of a failed run removes
    return status;
  }
  const TempDir& dir() const { return dir_; }

 private:
  TempDir dir_;
  char home_[4096];
  int stdout_ = -1;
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
