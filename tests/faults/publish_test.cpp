// Publishing the new reports as one set: a run stopped, killed or failing
// between its renames never leaves a new report beside old ones that the
// viewer takes for one analysis. The seam build stalls a chosen call
// (KW_FAULT_STALL) so that a signal can come in the middle of the publish.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/faults/faults_fixture.h"

namespace {

using namespace faults_fixture;

const std::string kStalled = "KW_FAULT: stalled\n";

std::string NewLog() {
  std::string log;
  for (int i = 0; i < 60; ++i) log += Transfer(i % 3 ? 'D' : 'U', "NEW" + std::to_string(i % 7) + ".ZIP", "NEWUSER" + std::to_string(i % 5));
  return log;
}
std::string OldLog() { return Transfer('U', "OLD.ZIP", "OLDUSER") + Transfer('D', "OLD.ZIP", "OLDUSER"); }

// A board holding the reports of an earlier run, and the log of a new one.
class Publish : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(dir_.File("FILES.LOG"), OldLog());
    ASSERT_EQ(RunTallyIn(dir_).exitCode, 0);
    old_ = ReportsIn(dir_);
    fresh_ = ReportsAlone(NewLog());
    WriteFile(dir_.File("FILES.LOG"), NewLog());
  }

  // A run of the seam build that stalls at the call, started and waited for
  // until it stalls.
  bool StartStalled(Child* run, const std::string& call) {
    return run->Start(TallyIn(dir_, KW_TALLY_FAULTS_PATH, {"KW_FAULT_STALL=" + call})) &&
           run->WaitForErrors(kStalled);
  }

  // The viewer's check of the set, as the seam build gives it through
  // pipes: Esc at the menu, if it comes to one.
  RunResult View() { return RunProgram(KW_VIEW_FAULTS_PATH, {}, dir_.path(), "\x1b"); }

  bool NothingWaits() {
    return !PathExists(dir_.File("KW_TALLY.PUB")) && !PathExists(dir_.File("KW_UP10.NEW")) &&
           !PathExists(dir_.File("KW_DN10.NEW")) && !PathExists(dir_.File("KW_DNFIL.NEW"));
  }

  TempDir dir_;
  ReportSet old_;
  ReportSet fresh_;
};

// SIGTERM between two renames waits for the last one: the whole new set is
// in place and nothing is left waiting.
TEST_F(Publish, SigtermWaitsUntilTheSetIsInPlace) {
  Child run;
  ASSERT_TRUE(StartStalled(&run, "rename:2")) << run.Output();
  kill(run.pid(), SIGTERM);
  RunResult outcome = run.Wait();
  EXPECT_EQ(outcome.signal, SIGTERM);
  EXPECT_EQ(ReportsIn(dir_), fresh_);
  EXPECT_TRUE(NothingWaits());
}

// SIGKILL between two renames leaves one report new: the viewer does not
// show that set, and the next run puts the rest in place before anything
// else, even when it fails itself.
TEST_F(Publish, AKilledPublishIsNoAnalysisAndTheNextRunFinishesIt) {
  Child run;
  ASSERT_TRUE(StartStalled(&run, "rename:2")) << run.Output();
  kill(run.pid(), SIGKILL);
  run.Wait();
  EXPECT_EQ(ReportsIn(dir_), (ReportSet{fresh_.uploads, old_.downloads, old_.files}));

  RunResult view = View();
  EXPECT_EQ(view.exitCode, 1);
  EXPECT_NE(view.console.find("ERROR :  File(s) missing, please run KW_TALLY.EXE !"), std::string::npos)
      << view.console;

  RunResult next = RunProgramWith(TallyIn(dir_, KW_TALLY_FAULTS_PATH, {"KW_FAULT=create:1"}));
  EXPECT_EQ(next.exitCode, 1) << "failing at its first scratch file";
  EXPECT_EQ(ReportsIn(dir_), fresh_);
  EXPECT_TRUE(NothingWaits());
  EXPECT_NE(View().console.find("Select item from menu"), std::string::npos) << "the whole set is an analysis again";
}

// A place that cannot take its new report stops the set before the first
// rename: a directory put under a report's name during the run, and a report
// made immutable.
TEST_F(Publish, APlaceThatCannotBeReplacedStopsTheWholeSet) {
  for (const char* what : {"a directory", "an immutable report"}) {
    SCOPED_TRACE(what);
    Child run;
    ASSERT_TRUE(StartStalled(&run, "sync:1")) << run.Output();
    if (std::string(what) == "a directory") {
      std::filesystem::remove(dir_.File("KW_DN10.TXT"));
      std::filesystem::create_directory(dir_.File("KW_DN10.TXT"));
    } else {
      ASSERT_EQ(system(("chattr +i " + dir_.File("KW_DN10.TXT")).c_str()), 0);
    }
    RunResult outcome = run.Wait();
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_NE(outcome.console.find("Could not create file statistics !"), std::string::npos) << outcome.console;
    EXPECT_EQ(Contents(dir_, "KW_UP10.TXT"), old_.uploads);
    EXPECT_EQ(Contents(dir_, "KW_DNFIL.TXT"), old_.files);
    EXPECT_TRUE(NothingWaits());
    if (std::string(what) == "a directory") {
      std::filesystem::remove(dir_.File("KW_DN10.TXT"));
      WriteFile(dir_.File("KW_DN10.TXT"), old_.downloads);
    } else {
      EXPECT_EQ(Contents(dir_, "KW_DN10.TXT"), old_.downloads);
      ASSERT_EQ(system(("chattr -i " + dir_.File("KW_DN10.TXT")).c_str()), 0);
    }
  }
}

// An earlier callers' report that a run without --callers cannot remove (a
// read-only file) stops the set as a place that cannot be replaced does:
// the earlier set stays whole, nothing waits, and the run says why.
TEST_F(Publish, AnEarlierCallersReportThatCannotGoStopsTheWholeSet) {
  ASSERT_EQ(RunTallyIn(dir_, {"--callers"}).exitCode, 0);
  ReportSet withCallers = ReportsIn(dir_);
  SetReadOnly(dir_.File("KW_CALL10.TXT"), true);
  RunResult run = RunTallyIn(dir_, {"-q"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.errors, "KW_TALLY: KW_CALL10.TXT: Permission denied\n");
  EXPECT_EQ(ReportsIn(dir_), withCallers);
  EXPECT_TRUE(NothingWaits());
  EXPECT_NE(View().console.find("Select item from menu"), std::string::npos) << "the earlier set is one analysis";
  SetReadOnly(dir_.File("KW_CALL10.TXT"), false);
  ASSERT_EQ(RunTallyIn(dir_).exitCode, 0);
  EXPECT_EQ(ReportsIn(dir_).callers, "<none>");
}

// The set a run with --callers and --json publishes: the reports and the
// JSON, its time of making aside (each run makes its own).
struct PublishedSet {
  ReportSet reports;
  std::string json;
  bool operator==(const PublishedSet&) const = default;
};

void PrintTo(const PublishedSet& set, std::ostream* out) {
  PrintTo(set.reports, out);
  *out << "--- LISTS.JSN\n" << set.json << "\n";
}

PublishedSet SetIn(const TempDir& dir) {
  PublishedSet set{ReportsIn(dir), ReadFile(dir.File("LISTS.JSN"))};
  size_t at = set.json.find("\"generated\"");
  if (at != std::string::npos) set.json.erase(at, set.json.find('\n', at) - at);
  return set;
}

// The JSON lists and the callers' report are part of the set: each
// operation of a run with them made to fail in turn leaves either the whole
// new set or the whole earlier one (a publish cut between two renames
// finished by the next run), never a new JSON beside old reports, or the
// reverse.
TEST(PublishSet, TheJsonAndTheCallersReportGoWithTheSet) {
  const std::vector<std::string> options = {"--callers", "--json=LISTS.JSN"};
  auto board = [&](const TempDir& dir) {
    WriteFile(dir.File("FILES.LOG"), OldLog());
    WriteFile(dir.File("ACTIVITY.LOG"), Call("OLDUSER"));
    EXPECT_EQ(RunTallyIn(dir, options).exitCode, 0);
    WriteFile(dir.File("FILES.LOG"), NewLog());
    WriteFile(dir.File("ACTIVITY.LOG"), Call("NEWUSER1") + Call("NEWUSER2") + Call("NEWUSER1"));
  };
  // The earlier set, the clean new one and every call of a clean run.
  TempDir traces;
  PublishedSet earlier, fresh;
  std::vector<TracedCall> calls;
  {
    TempDir dir;
    board(dir);
    earlier = SetIn(dir);
    Launch clean = TallyIn(dir, KW_TALLY_FAULTS_PATH, {"KW_FAULT_TRACE=" + traces.File("clean")});
    clean.args = options;
    ASSERT_EQ(RunProgramWith(clean).exitCode, 0);
    fresh = SetIn(dir);
    calls = ReadTrace(traces.File("clean"));
  }
  ASSERT_NE(earlier.json, fresh.json);
  int failed = 0;
  for (const TracedCall& call : calls) {
    SCOPED_TRACE(call.Fault());
    TempDir dir;
    board(dir);
    Launch faulty = TallyIn(dir, KW_TALLY_FAULTS_PATH, {"KW_FAULT=" + call.Fault()});
    faulty.args = options;
    RunResult run = RunProgramWith(faulty);
    ASSERT_EQ(run.signal, 0);
    if (run.exitCode == 0) {
      // A failed reading of the caller log counts what it read, quietly.
      if (call.path != "ACTIVITY.LOG") {
        EXPECT_EQ(SetIn(dir), fresh);
      }
      continue;
    }
    ++failed;
    EXPECT_EQ(run.exitCode, 1);
    if (PathExists(dir.File("KW_TALLY.PUB"))) {
      // Cut between two renames: the next run puts the rest in place.
      Launch next = TallyIn(dir, KW_TALLY_FAULTS_PATH, {"KW_FAULT=create:1"});
      EXPECT_EQ(RunProgramWith(next).exitCode, 1);
      EXPECT_EQ(SetIn(dir), fresh);
    } else {
      EXPECT_EQ(SetIn(dir), earlier);
    }
  }
  EXPECT_GT(failed, 30);
}

}  // namespace
