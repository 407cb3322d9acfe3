// Every platform operation of a complete run made to fail, one at a time, in
// the seam build: the run ends with exactly the message of the phase whose
// operation failed and exit code 1, leaving the previous reports (here none)
// as they were and its scratch files as far as the failed phase got; or,
// where a failure changes nothing that matters (deleting a scratch file, the
// caller-log scan), it ends normally with the reports it defines. It never
// crashes and never reports success with a wrong report.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/faults/faults_fixture.h"
#include "tests/support/reference_model.h"

namespace {

using namespace faults_fixture;

using board_lines::ExchangeSorted;
using board_lines::Keys;
using board_lines::Listing;

std::string TransferLog() { return board_lines::LogOf(board_lines::SharedBoard()); }
Keys UserTallies(bool uploads) { return board_lines::UserTallies(board_lines::SharedBoard(), uploads); }
Keys FileTallies() { return board_lines::FileTallies(board_lines::SharedBoard()); }

// Long enough that each reading of it takes several reads of the file.
std::string CallerLog() {
  const char* callers[] = {"U13", "DL", "U12", "SYSOP", "DM", "NEWBIE", "U01"};
  std::string log;
  for (int i = 0; i < 6000; ++i) log += Call(callers[i % 7], i % 11 == 0 ? '*' : ' ');
  return log;
}


enum Phase { kUserPass, kUploadReport, kDownloadReport, kFilePass, kFilesReport };

const char* const kPhaseMessages[] = {"Could not create temporary files !", "Could not create upload statistics !",
                                      "Could not create download statistics !", "Could not create temporary file !",
                                      "Could not create file statistics !"};
const std::string kProgress[] = {kProgressStart, kUploadStats, kDownloadStats, kFileStats, ""};

// Each report begins by creating its new report; the file statistics
// begin with their scratch file.
std::vector<Phase> PhasesOf(const std::vector<TracedCall>& calls) {
  std::vector<Phase> phases;
  Phase phase = kUserPass;
  for (const TracedCall& call : calls) {
    if (call.kind == "create" && call.path == "KW_UP10.NEW") phase = kUploadReport;
    if (call.kind == "create" && call.path == "KW_DN10.NEW") phase = kDownloadReport;
    if (call.kind == "create" && call.path == "KW_STAT.TMP") phase = kFilePass;
    if (call.kind == "create" && call.path == "KW_DNFIL.NEW") phase = kFilesReport;
    phases.push_back(phase);
  }
  return phases;
}

class FaultSweep : public ::testing::Test {
 protected:
  void SetUp() override {
    transferLog_ = TransferLog();
    callerLog_ = CallerLog();
    TempDir dir;
    MakeBoard(dir, callerLog_);
    RunResult clean = RunProgramWith(TallyIn(dir, KW_TALLY_FAULTS_PATH,
                                           {"KW_FAULT_TRACE=" + trace_.File("clean"),
                                            "KW_FAULT_COUNTS=" + trace_.File("counts")}));
    ASSERT_EQ(clean.exitCode, 0) << clean.console;
    ASSERT_EQ(clean.console, kFinishedRun);
    reference_ = ReportsIn(dir);
    calls_ = ReadTrace(trace_.File("clean"));
    phases_ = PhasesOf(calls_);
    ASSERT_EQ(ReportsOfDeliveredProgram(callerLog_), reference_) << "the seam build reports like KW_TALLY";
  }

  void MakeBoard(const TempDir& dir, const std::string& callerLog) const {
    WriteFile(dir.File("FILES.LOG"), transferLog_);
    WriteFile(dir.File("ACTIVITY.LOG"), callerLog);
  }

  ReportSet ReportsOfDeliveredProgram(const std::string& callerLog) const {
    TempDir dir;
    MakeBoard(dir, callerLog);
    RunTallyIn(dir);
    return ReportsIn(dir);
  }

  // The reports of a run whose caller log held only the complete lines of
  // the bytes its reading got before the fault.
  ReportSet ReportsWithCallerLogCut(size_t bytes) {
    std::string got = callerLog_.substr(0, bytes);
    size_t end = got.find_last_of("\r\n");
    std::string cut = end == std::string::npos ? "" : got.substr(0, end + 1);
    auto known = cutReports_.find(cut.size());
    if (known == cutReports_.end()) known = cutReports_.emplace(cut.size(), ReportsOfDeliveredProgram(cut)).first;
    return known->second;
  }

  // The caller-log bytes that the reading of call i had got before it.
  size_t CallerLogBytesBefore(size_t i) const {
    if (calls_[i].kind == "close") return callerLog_.size();
    size_t bytes = 0;
    for (size_t k = 0; k < i; ++k) {
      if (phases_[k] == phases_[i] && calls_[k].path == "ACTIVITY.LOG" && calls_[k].kind == "read") {
        bytes += calls_[k].bytes;
      }
    }
    return bytes;
  }

  void ExpectScratch(const TempDir& dir, const char* name, const Keys& keys) {
    EXPECT_EQ(UserScratchKeys(dir, name), Listing(keys)) << name;
  }

  // A failed phase's leftovers: never a report, and the scratch files as far
  // as the phase got. A report's scratch file is sorted as far as the passes
  // its report needs, unless the fault came before the sort (reading the
  // file in through its handle, or for a top-ten report creating the new
  // report); the files report's is gone when the fault came after it, in
  // putting the new reports in place.
  void ExpectLeftovers(const TempDir& dir, const TracedCall& fault, Phase phase) {
    // A phase attempts each of its creates even after an earlier failure;
    // nothing is created without the board's lock.
    auto created = [&](const std::string& path) {
      return fault.kind != "lock" && !(fault.kind == "create" && fault.path == path);
    };
    auto touches = [&](const std::string& path, std::initializer_list<const char*> kinds) {
      return fault.path == path && std::find(kinds.begin(), kinds.end(), fault.kind) != kinds.end();
    };
    const Keys uploads = UserTallies(true);
    const Keys downloads = UserTallies(false);
    // Renaming the new reports into place is the last step: one that fails
    // after the first has gone through leaves those renamed before it, and
    // the journal and the reports still waiting, for the next run to finish.
    ReportSet published;  // none yet
    bool cutShort = fault.kind == "rename" && fault.n > 1;
    if (cutShort) published.uploads = reference_.uploads;
    if (cutShort && fault.n > 2) published.downloads = reference_.downloads;
    EXPECT_EQ(ReportsIn(dir), published);
    for (long n = 1; n <= 3; ++n) {
      EXPECT_EQ(PathExists(dir.File(kNewReportNames[n - 1])), cutShort && n >= fault.n) << kNewReportNames[n - 1];
    }
    EXPECT_EQ(PathExists(dir.File("KW_TALLY.PUB")), cutShort);
    EXPECT_FALSE(PathExists(dir.File("KW_TALLY.LCK")));
    if (cutShort) ExpectNextRunFinishesThePublish(dir);
    switch (phase) {
      case kUserPass:
        EXPECT_EQ(PathExists(dir.File("KW_UP.TMP")), created("KW_UP.TMP"));
        EXPECT_EQ(PathExists(dir.File("KW_DN.TMP")), created("KW_DN.TMP"));
        break;
      case kUploadReport: {
        bool unsorted = touches("KW_UP10.NEW", {"create"});
        ExpectScratch(dir, "KW_UP.TMP", unsorted ? uploads : ExchangeSorted(uploads, 10));
        ExpectScratch(dir, "KW_DN.TMP", downloads);
        break;
      }
      case kDownloadReport: {
        bool unsorted = touches("KW_DN10.NEW", {"create"});
        EXPECT_FALSE(PathExists(dir.File("KW_UP.TMP")));
        ExpectScratch(dir, "KW_DN.TMP", unsorted ? downloads : ExchangeSorted(downloads, 10));
        break;
      }
      case kFilePass:
        EXPECT_EQ(PathExists(dir.File("KW_STAT.TMP")), created("KW_STAT.TMP"));
        break;
      case kFilesReport: {
        bool afterTheReport = fault.kind == "sync" || fault.kind == "rename" || fault.path == "KW_TALLY.PUB";
        if (afterTheReport) {
          EXPECT_FALSE(PathExists(dir.File("KW_STAT.TMP")));
        } else {
          // The sort runs also when the report could not be made.
          EXPECT_EQ(FileScratchKeys(dir), Listing(ExchangeSorted(FileTallies(), 15)));
        }
        break;
      }
    }
  }

  // The next run, whatever becomes of it (here it fails at its first
  // scratch file), first puts the waiting reports in place: the board then
  // holds the whole set of the run that was cut short.
  void ExpectNextRunFinishesThePublish(const TempDir& dir) {
    RunResult next = RunProgramWith(TallyIn(dir, KW_TALLY_FAULTS_PATH, {"KW_FAULT=create:1"}));
    EXPECT_EQ(next.exitCode, 1) << next.console;
    EXPECT_EQ(ReportsIn(dir), reference_);
    for (const char* name : {"KW_UP10.NEW", "KW_DN10.NEW", "KW_DNFIL.NEW", "KW_TALLY.PUB"}) {
      EXPECT_FALSE(PathExists(dir.File(name))) << name;
    }
  }

  std::string transferLog_;
  std::string callerLog_;
  TempDir trace_;
  ReportSet reference_;
  std::vector<TracedCall> calls_;
  std::vector<Phase> phases_;
  std::map<size_t, ReportSet> cutReports_;
};

TEST_F(FaultSweep, EveryFileOperationOfARunFailsInTurn) {
  // Every kind of operation that a run makes is among the calls swept.
  std::map<std::string, long> counts;
  std::istringstream in(ReadFile(trace_.File("counts")));
  std::string kind;
  long count;
  while (in >> kind >> count) counts[kind] = count;
  for (const char* made : {"open", "create", "read", "write", "seek", "close", "delete", "sync", "rename", "lock"}) {
    EXPECT_GT(counts[made], 0) << made;
    EXPECT_EQ(counts[made],
              std::count_if(calls_.begin(), calls_.end(), [&](const TracedCall& c) { return c.kind == made; }));
  }
  ASSERT_GT(std::count_if(calls_.begin(), calls_.end(),
                          [](const TracedCall& c) { return c.path == "ACTIVITY.LOG" && c.kind == "read"; }),
            2)
      << "the reading of the caller log takes several reads";

  int failing = 0, ignored = 0;
  for (size_t i = 0; i < calls_.size(); ++i) {
    const TracedCall& call = calls_[i];
    Phase phase = phases_[i];
    SCOPED_TRACE(call.Fault() + " on " + call.path + " in phase " + std::to_string(phase));
    TempDir dir;
    MakeBoard(dir, callerLog_);
    RunResult run = RunProgramWith(TallyIn(dir, KW_TALLY_FAULTS_PATH,
                                         {"KW_FAULT=" + call.Fault(), "KW_FAULT_TRACE=" + trace_.File("faulty")}));
    ASSERT_EQ(run.signal, 0) << run.console;

    // The run met the same calls up to the one made to fail.
    std::vector<TracedCall> met = ReadTrace(trace_.File("faulty"));
    ASSERT_GT(met.size(), i);
    EXPECT_TRUE(met[i].failed && met[i].kind == call.kind && met[i].path == call.path);
    EXPECT_EQ(std::count_if(met.begin(), met.end(), [](const TracedCall& c) { return c.failed; }), 1);

    bool callerScan = call.path == "ACTIVITY.LOG";
    // A board without a journal of a cut publish has none to read.
    bool journalLookup = call.kind == "open" && call.path == "KW_TALLY.PUB";
    bool erase = call.kind == "delete";
    bool closeOfDeleted = call.kind == "close" && call.path.ends_with(".TMP") && phase != kUserPass &&
                          phase != kFilePass;
    bool closeOfPublished = call.kind == "close" && call.path.ends_with(".NEW");
    if (callerScan || journalLookup || erase || closeOfDeleted || closeOfPublished) {
      ++ignored;
      EXPECT_EQ(run.exitCode, 0);
      EXPECT_EQ(run.console, kFinishedRun);
      ReportSet expected = reference_;
      if (callerScan) expected = ReportsWithCallerLogCut(CallerLogBytesBefore(i));  // one reading for both
      EXPECT_EQ(ReportsIn(dir), expected);
      if (erase && call.path != "DEBUG") {
        EXPECT_TRUE(PathExists(dir.File(call.path))) << "kept when its deletion failed";
      }
      continue;
    }
    ++failing;
    std::string console;
    for (int p = kUserPass; p <= phase; ++p) console += kProgress[p];
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.console, console + ErrorLines(kPhaseMessages[phase]));
    EXPECT_EQ(run.errors, "KW_TALLY: " + call.path + ": Input/output error\n") << "the cause on standard error";
    ExpectLeftovers(dir, call, phase);
  }
  RecordProperty("failing", failing);
  RecordProperty("ignored", ignored);
}

}  // namespace
