// Logs that are not regular files: bash's process substitution, FIFOs fed by
// a writer process, and /dev/stdin. A run reads each log more than once, so
// such a log is read through a private copy; the reports must be those of the
// same logs as regular files, nothing may be left in the temporary folder,
// and a copy that cannot be made is a failed reading of that log.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/faults/faults_fixture.h"
#include "tests/support/require_tool.h"

namespace {

using namespace faults_fixture;

// More than one buffer of each log, so that the copy takes several reads.
std::string TransferLog() {
  std::string log;
  for (int i = 0; i < 2000; ++i) {
    std::string user = "USER" + std::to_string(i % 17);
    log += Transfer(i % 5 == 0 ? 'U' : 'D', "FILE" + std::to_string(i % 23) + ".ZIP", user);
  }
  return log + Transfer('D', "FILE1.ZIP", "SYSOP");
}

std::string CallerLog() {
  std::string log;
  for (int i = 0; i < 4000; ++i) log += Call("USER" + std::to_string(i % 19), i % 13 == 0 ? '*' : ' ');
  return log;
}

class LogPipes : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(sources_.File("FILES.LOG"), TransferLog());
    WriteFile(sources_.File("ACTIVITY.LOG"), CallerLog());
    TempDir regular;
    WriteFile(regular.File("FILES.LOG"), TransferLog());
    WriteFile(regular.File("ACTIVITY.LOG"), CallerLog());
    ASSERT_EQ(RunProgramWith(TallyIn(regular)).console, kFinishedRun);
    reference_ = ReportsIn(regular);
    ASSERT_NE(reference_.uploads.find("Total calls"), std::string::npos);
  }

  // The run's environment: its own temporary folder, which must stay empty.
  Launch In(const TempDir& dir, const std::vector<std::string>& args, const std::string& program = KW_TALLY_PATH) {
    Launch launch = TallyIn(dir, program, {"TMPDIR=" + tmp_.path()});
    launch.args = args;
    return launch;
  }

  void ExpectNothingLeftInTmp() {
    EXPECT_TRUE(std::filesystem::is_empty(tmp_.path())) << "the private copies are unlinked at once";
  }

  // The reference reports as they name the caller log (in the activity line).
  Reports ReferenceNaming(const std::string& callerLogName) const {
    Reports expected = reference_;
    for (std::string* report : {&expected.uploads, &expected.downloads}) {
      size_t at = report->find("\"ACTIVITY.LOG\"");
      if (at != std::string::npos) report->replace(at, 14, "\"" + callerLogName + "\"");
    }
    return expected;
  }

  TempDir sources_;
  TempDir tmp_;
  Reports reference_;
};

TEST_F(LogPipes, ProcessSubstitutionGivesTheReportsOfRegularLogs) {
  KW_REQUIRE_TOOL(PathExists("/bin/bash"), "/bin/bash");
  TempDir dir;
  WriteFile(dir.File("ACTIVITY.LOG"), CallerLog());
  Launch launch = In(dir, {"-c", "exec '" KW_TALLY_PATH "' <(cat '" + sources_.File("FILES.LOG") + "')"});
  launch.program = "/bin/bash";
  Outcome run = RunProgramWith(launch);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.console, kFinishedRun);
  EXPECT_EQ(ReportsIn(dir), reference_) << "the files report reads the transfer log a second time";

  TempDir both;
  launch = In(both, {"-c", "exec '" KW_TALLY_PATH "' <(cat '" + sources_.File("FILES.LOG") + "') <(cat '" +
                               sources_.File("ACTIVITY.LOG") + "')"});
  launch.program = "/bin/bash";
  run = RunProgramWith(launch);
  EXPECT_EQ(run.console, kFinishedRun);
  std::string uploads = Contents(both, "KW_UP10.TXT");
  size_t quote = uploads.find("\"/DEV/FD/");
  ASSERT_NE(quote, std::string::npos) << "the upper-cased name resolves to the pipe";
  std::string callerLogName = uploads.substr(quote + 1, uploads.find('"', quote + 1) - quote - 1);
  EXPECT_EQ(ReportsIn(both), ReferenceNaming(callerLogName)) << "the caller log is scanned once per report";
  ExpectNothingLeftInTmp();
}

TEST_F(LogPipes, FifosAndStandardInputGiveTheReportsOfRegularLogs) {
  TempDir dir;
  Writer transfers = Writer::IntoFifo(dir.File("XFER.FIFO"), TransferLog());
  Writer calls = Writer::IntoFifo(dir.File("CALLS.FIFO"), CallerLog());
  Outcome run = RunProgramWith(In(dir, {"xfer.fifo", "calls.fifo"}));
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.console, kFinishedRun);
  EXPECT_EQ(ReportsIn(dir), ReferenceNaming("CALLS.FIFO"));

  TempDir piped;
  WriteFile(piped.File("ACTIVITY.LOG"), CallerLog());
  Writer input = Writer::IntoPipe(TransferLog());
  Launch launch = In(piped, {"/dev/stdin"});
  launch.input = input.read_fd();
  run = RunProgramWith(launch);
  EXPECT_EQ(run.console, kFinishedRun);
  EXPECT_EQ(ReportsIn(piped), reference_);
  ExpectNothingLeftInTmp();
}

TEST_F(LogPipes, ACopyThatCannotBeMadeIsAFailedReadingOfItsLog) {
  const std::string kUserPassFails = kSorting + ErrorLines("Could not create temporary files !");
  {
    SCOPED_TRACE("the transfer log's copy passes the file-size limit");
    TempDir dir;
    Writer transfers = Writer::IntoFifo(dir.File("XFER.FIFO"), TransferLog());
    Launch launch = In(dir, {"XFER.FIFO"});
    launch.fileSizeLimit = 50000;  // below the log, above every file of the run
    Outcome run = RunProgramWith(launch);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.console, kUserPassFails);
  }
  {
    SCOPED_TRACE("a read of the transfer log fails while it is copied");
    TempDir dir;
    Writer transfers = Writer::IntoFifo(dir.File("XFER.FIFO"), TransferLog());
    Launch launch = In(dir, {"XFER.FIFO"}, KW_TALLY_FAULTS_PATH);
    launch.environment.push_back("KW_FAULT=read:2");
    Outcome run = RunProgramWith(launch);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.console, kUserPassFails);
  }
  {
    SCOPED_TRACE("no temporary folder for the caller log's copy");
    TempDir dir;
    WriteFile(dir.File("FILES.LOG"), TransferLog());
    Writer calls = Writer::IntoFifo(dir.File("CALLS.FIFO"), CallerLog());
    Launch launch = In(dir, {"FILES.LOG", "CALLS.FIFO"});
    launch.environment = {"TMPDIR=" + dir.File("gone")};
    Outcome run = RunProgramWith(launch);
    EXPECT_EQ(run.exitCode, 0) << "the caller-log scan reports nothing";
    EXPECT_EQ(run.console, kFinishedRun);

    TempDir silent;  // the same board with a caller log that gives nothing
    WriteFile(silent.File("FILES.LOG"), TransferLog());
    WriteFile(silent.File("ACTIVITY.LOG"), "");
    RunProgramWith(TallyIn(silent));
    EXPECT_EQ(ReportsIn(dir), ReportsIn(silent)) << "both reports alike, neither with the totals block";
  }
}

}  // namespace
