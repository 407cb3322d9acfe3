// What the fault tests share: boards of other accounts, the seam build's
// trace of its calls, and the reports of an undisturbed run to compare with.
#ifndef KW_TESTS_FAULTS_FAULTS_FIXTURE_H_
#define KW_TESTS_FAULTS_FAULTS_FIXTURE_H_

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/analyser/tally_fixture.h"
#include "tests/support/require_tool.h"
#include "tests/support/test_support.h"

namespace faults_fixture {

using namespace tally_fixture;

// A copy of KW_TALLY in the folder that every account may run: the build
// folder may be closed to other accounts.
inline std::string ProgramForEveryAccount(const TempDir& programs) {
  EXPECT_EQ(chmod(programs.path().c_str(), 0755), 0);
  std::filesystem::copy_file(KW_TALLY_PATH, programs.File("KW_TALLY"),
                             std::filesystem::copy_options::overwrite_existing);
  EXPECT_EQ(chmod(programs.File("KW_TALLY").c_str(), 0755), 0);
  return programs.File("KW_TALLY");
}

// Gives the entry (not what a link names) to the account and its group.
inline void GiveTo(const std::string& path, const struct passwd& account) {
  ASSERT_EQ(lchown(path.c_str(), account.pw_uid, account.pw_gid), 0) << path;
}

// Makes the directory a board of the account, of the mode.
inline void MakeBoardOf(const TempDir& board, const struct passwd& owner, mode_t mode) {
  GiveTo(board.path(), owner);
  ASSERT_EQ(chmod(board.path().c_str(), mode), 0);
}

// One line of the seam build's trace of its calls (KW_FAULT_TRACE): the
// kind of operation, its number among the calls of its kind, the bytes it
// moved, whether it was the one made to fail, and its file.
struct TracedCall {
  std::string kind;
  long n = 0;
  size_t bytes = 0;
  bool failed = false;
  std::string path;
  // The KW_FAULT setting that fails this call.
  std::string Fault() const { return kind + ":" + std::to_string(n); }
};

inline std::vector<TracedCall> ReadTrace(const std::string& path) {
  std::vector<TracedCall> calls;
  std::istringstream in(ReadFile(path));
  std::string state;
  TracedCall call;
  while (in >> call.kind >> call.n >> call.bytes >> state >> call.path) {
    call.failed = state == "FAILED";
    calls.push_back(call);
  }
  return calls;
}

// The reports of a finished run alone on a board of its own with the logs
// (no caller log when it is empty), to compare a disturbed run's with.
inline ReportSet ReportsAlone(const std::string& transferLog, const std::string& callerLog = "") {
  TempDir dir;
  WriteFile(dir.File("FILES.LOG"), transferLog);
  if (!callerLog.empty()) WriteFile(dir.File("ACTIVITY.LOG"), callerLog);
  EXPECT_EQ(RunTallyIn(dir).console, kFinishedRun);
  return ReportsIn(dir);
}

}  // namespace faults_fixture

#endif  // KW_TESTS_FAULTS_FAULTS_FIXTURE_H_
