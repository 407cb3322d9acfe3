// Logs that are not regular files: bash's process substitution, FIFOs fed by
// a writer process, /dev/stdin and a device. A run reads each log once, so
// the reports must be those of the same logs as regular files, nothing may
// be written to the temporary folder, a failed read is a failed reading of
// that log, every wait for a log ends on Ctrl-Break, and a log that grows
// during the run is counted alike by both lists.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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
    ASSERT_EQ(RunTallyIn(regular).console, kFinishedRun);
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
    EXPECT_TRUE(std::filesystem::is_empty(tmp_.path())) << "a log is never copied";
  }

  // The reference reports as they name the caller log (in the activity line).
  ReportSet ReferenceNaming(const std::string& callerLogName) const {
    ReportSet expected = reference_;
    for (std::string* report : {&expected.uploads, &expected.downloads}) {
      size_t at = report->find("\"ACTIVITY.LOG\"");
      if (at != std::string::npos) report->replace(at, 14, "\"" + callerLogName + "\"");
    }
    return expected;
  }

  TempDir sources_;
  TempDir tmp_;
  ReportSet reference_;
};

TEST_F(LogPipes, ProcessSubstitutionGivesTheReportsOfRegularLogs) {
  KW_REQUIRE_TOOL(PathExists("/bin/bash"), "/bin/bash");
  TempDir dir;
  WriteFile(dir.File("ACTIVITY.LOG"), CallerLog());
  Launch launch = In(dir, {"-c", "exec '" KW_TALLY_PATH "' <(cat '" + sources_.File("FILES.LOG") + "')"});
  launch.program = "/bin/bash";
  RunResult run = RunProgramWith(launch);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.console, kFinishedRun);
  EXPECT_EQ(ReportsIn(dir), reference_);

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
  EXPECT_EQ(ReportsIn(both), ReferenceNaming(callerLogName));
  ExpectNothingLeftInTmp();
}

TEST_F(LogPipes, FifosAndStandardInputGiveTheReportsOfRegularLogs) {
  TempDir dir;
  Writer transfers = Writer::IntoFifo(dir.File("XFER.FIFO"), TransferLog());
  Writer calls = Writer::IntoFifo(dir.File("CALLS.FIFO"), CallerLog());
  RunResult run = RunProgramWith(In(dir, {"xfer.fifo", "calls.fifo"}));
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.console, kFinishedRun);
  EXPECT_EQ(ReportsIn(dir), ReferenceNaming("CALLS.FIFO"));

  TempDir piped;
  WriteFile(piped.File("ACTIVITY.LOG"), CallerLog());
  Writer input = Writer::IntoPipe(TransferLog());
  Launch launch = In(piped, {"/dev/stdin"});
  launch.input = input.ReadFd();
  run = RunProgramWith(launch);
  EXPECT_EQ(run.console, kFinishedRun);
  EXPECT_EQ(ReportsIn(piped), reference_);
  ExpectNothingLeftInTmp();
}

TEST_F(LogPipes, AFailedReadOfAPipeIsAFailedReadingOfItsLog) {
  {
    SCOPED_TRACE("a read of the transfer log fails");
    TempDir dir;
    Writer transfers = Writer::IntoFifo(dir.File("XFER.FIFO"), TransferLog());
    Launch launch = In(dir, {"XFER.FIFO"}, KW_TALLY_FAULTS_PATH);
    launch.environment.push_back("KW_FAULT=read:2");
    RunResult run = RunProgramWith(launch);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.console, kProgressStart + ErrorLines("Could not create temporary files !"));
  }
  {
    SCOPED_TRACE("a read of the caller log fails: both reports count what was read");
    TempDir traced;
    WriteFile(traced.File("FILES.LOG"), TransferLog());
    Writer tracedCalls = Writer::IntoFifo(traced.File("CALLS.FIFO"), CallerLog());
    Launch clean = In(traced, {"FILES.LOG", "CALLS.FIFO"}, KW_TALLY_FAULTS_PATH);
    clean.environment.push_back("KW_FAULT_TRACE=" + traced.File("trace"));
    ASSERT_EQ(RunProgramWith(clean).exitCode, 0);
    long n = 0;  // the first read of the caller log
    for (const TracedCall& call : ReadTrace(traced.File("trace"))) {
      ASSERT_NE(call.path, "ACTIVITY.LOG") << "the caller log is CALLS.FIFO";
      if (n == 0 && call.kind == "read" && call.path == "CALLS.FIFO") n = call.n;
    }
    ASSERT_GT(n, 0);

    TempDir dir;
    WriteFile(dir.File("FILES.LOG"), TransferLog());
    Writer calls = Writer::IntoFifo(dir.File("CALLS.FIFO"), CallerLog());
    Launch launch = In(dir, {"FILES.LOG", "CALLS.FIFO"}, KW_TALLY_FAULTS_PATH);
    launch.environment.push_back("KW_FAULT=read:" + std::to_string(n));
    RunResult run = RunProgramWith(launch);
    EXPECT_EQ(run.exitCode, 0) << "the caller-log scan reports nothing";
    EXPECT_EQ(run.console, kFinishedRun);
    TempDir silent;  // the same board with a caller log that gives nothing
    WriteFile(silent.File("FILES.LOG"), TransferLog());
    WriteFile(silent.File("ACTIVITY.LOG"), "");
    RunTallyIn(silent);
    EXPECT_EQ(ReportsIn(dir), ReportsIn(silent)) << "both reports alike, neither with the totals block";
  }
}

// A device gives bytes for ever: the text ends at its first Ctrl-Z, which
// random bytes soon hold, and nothing is copied anywhere.
TEST_F(LogPipes, ADeviceLogIsReadToTheEndOfItsText) {
  KW_REQUIRE_TOOL(PathExists("/dev/urandom"), "/dev/urandom");
  TempDir dir;
  RunResult run = RunProgramWith(In(dir, {"/dev/urandom"}), 20000);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.console, kFinishedRun);
  ExpectNothingLeftInTmp();
}

// Every wait on a log ends on Ctrl-Break: a FIFO that no one writes, and
// one whose writer never finishes.
TEST_F(LogPipes, SigintEndsAWaitForALogAtOnce) {
  for (const char* what : {"no writer", "a silent writer"}) {
    SCOPED_TRACE(what);
    TempDir dir;
    ASSERT_EQ(mkfifo(dir.File("XFER.FIFO").c_str(), 0600), 0);
    int writer = -1;
    if (std::string(what) == "a silent writer") writer = open(dir.File("XFER.FIFO").c_str(), O_RDWR | O_CLOEXEC);
    Child run;
    ASSERT_TRUE(run.Start(In(dir, {"XFER.FIFO"})));
    ASSERT_TRUE(run.WaitForOutput(kProgressStart)) << run.Output();
    EXPECT_TRUE(run.StaysRunningFor(300));
    kill(run.pid(), SIGINT);
    RunResult outcome = run.Wait(5000);
    EXPECT_EQ(outcome.exitCode, 255);
    EXPECT_EQ(outcome.console, kProgressStart + "^C\r\n");
    if (writer >= 0) close(writer);
  }
}

// A log that keeps giving bytes never has to wait, so the break is taken
// between two reads of it: a device that never ends, one endless line, and a
// FIFO fed without pause.
TEST_F(LogPipes, SigintEndsTheReadingOfALogThatNeverEnds) {
  KW_REQUIRE_TOOL(PathExists("/dev/zero"), "/dev/zero");
  for (const char* what : {"/dev/zero", "a FIFO fed without pause"}) {
    SCOPED_TRACE(what);
    TempDir dir;
    std::string log = what;
    pid_t feeder = -1;
    if (log != "/dev/zero") {
      log = "XFER.FIFO";
      ASSERT_EQ(mkfifo(dir.File(log).c_str(), 0600), 0);
      feeder = fork();
      if (feeder == 0) {
        int fd = open(dir.File(log).c_str(), O_WRONLY);
        std::string lines;
        for (int i = 0; i < 1000; ++i) lines += Transfer('D', "GAME.ZIP", "USER" + std::to_string(i));
        while (fd >= 0 && write(fd, lines.data(), lines.size()) > 0) {
        }
        _exit(0);
      }
    }
    Child run;
    ASSERT_TRUE(run.Start(In(dir, {log})));
    ASSERT_TRUE(run.WaitForOutput(kProgressStart)) << run.Output();
    EXPECT_TRUE(run.StaysRunningFor(300));
    kill(run.pid(), SIGINT);
    RunResult outcome = run.Wait(5000);
    EXPECT_EQ(outcome.exitCode, 255) << "still reading 5 s after the break";
    EXPECT_EQ(outcome.console, kProgressStart + "^C\r\n");
    if (feeder > 0) {
      kill(feeder, SIGKILL);
      waitpid(feeder, nullptr, 0);
    }
  }
}

// The transfer log grows while the run reads it: both lists count the same
// lines, since both come from the one reading.
TEST_F(LogPipes, ALogThatGrowsDuringTheRunIsCountedAlikeByBothLists) {
  TempDir dir;
  std::string log;
  for (int i = 0; i < 200000; ++i) log += Transfer('D', "FILE" + std::to_string(i % 50) + ".ZIP", "U" + std::to_string(i % 40));
  WriteFile(dir.File("FILES.LOG"), log);
  WriteFile(dir.File("ACTIVITY.LOG"), Call("U1"));
  Child run;
  ASSERT_TRUE(run.Start(In(dir, {})));
  pid_t appender = fork();
  if (appender == 0) {
    int fd = open(dir.File("FILES.LOG").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    std::string more = Repeat(100, Transfer('D', "MORE.ZIP", "LATE"));
    for (int i = 0; i < 2000 && fd >= 0; ++i) {
      if (write(fd, more.data(), more.size()) < 0) break;
    }
    _exit(0);
  }
  RunResult outcome = run.Wait();
  waitpid(appender, nullptr, 0);
  ASSERT_EQ(outcome.exitCode, 0) << outcome.console;
  std::string downloads = Contents(dir, "KW_DN10.TXT");
  std::string files = Contents(dir, "KW_DNFIL.TXT");
  size_t at = downloads.find("Total downloads :");
  ASSERT_NE(at, std::string::npos) << downloads;
  long counted = std::atol(downloads.c_str() + at + 17);
  size_t sessions = files.rfind("\r\n", files.size() - 3);
  EXPECT_EQ(std::atol(files.c_str() + sessions + 2), counted) << files;
}

}  // namespace
