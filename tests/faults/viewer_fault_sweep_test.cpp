// Every file operation of a viewer session made to fail, one at a time, in
// the seam build: the menu, each of the three report pages, Esc. A failed
// check of the upload report ends the viewer with its error lines and exit
// code 1; the failed time query is ignored; a report page that fails shows
// what it read and its error line, and the viewer goes on. Standard input and
// output are pipes, so the screen arrives as plain text.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/faults/faults_fixture.h"

namespace {

using namespace faults_fixture;

const std::string kMenuPrompt = "Select item from menu, [ESC] to abort : ";
const std::string kPagePrompt = "Press any key to continue .... ";
const std::string kAnalyzed = "System analyzed at ";
const std::string kMissing = "\r\nERROR :  File(s) missing, please run KW_TALLY.EXE !\r\n\r\n\r\n";

struct Report {
  const char* name;
  std::string key;
  std::string text;
};

const std::vector<Report> kReports = {
    {"KW_DNFIL.TXT", "F", Crlf("TOP 15 DOWNLOAD FILES\n\n[1]     A.ZIP...............       3\n")},
    {"KW_DN10.TXT", "D", Crlf("TOP 10 DOWNLOADERS\nNo downloads in logfile !\n")},
    {"KW_UP10.TXT", "U", Crlf("TOP 10 UPLOADERS\nNo uploads in logfile !\n")},
};

// What a page shows: the complete lines of the bytes read, then the error
// line when a file operation failed.
std::string Page(const Report& report, size_t bytesRead, bool failed) {
  std::string read = report.text.substr(0, bytesRead);
  std::string page = read.substr(0, read.find_last_of('\n') + 1);
  if (failed) page += "Error reading file " + std::string(report.name) + " !\r\n";
  return page + "\r\n" + kPagePrompt;
}

// The analysis stamp a session's menu shows.
std::string StampShown(const std::string& output) {
  size_t at = output.find(kAnalyzed);
  return at == std::string::npos ? "" : output.substr(at + kAnalyzed.size(), 15);
}

class ViewerFaultSweep : public ::testing::Test {
 protected:
  void SetUp() override {
    signal(SIGPIPE, SIG_IGN);  // a key sent after the viewer ended must not end the test
    clean_ = Session("", trace_.File("clean"));
    ASSERT_EQ(clean_.exitCode, 0) << clean_.output;
    calls_ = ReadTrace(trace_.File("clean"));
  }

  // Menu, F, a key, D, a key, U, a key, Esc; each key sent once the screen it
  // answers is there. A key that comes while the viewer still throws waiting
  // keys away is lost, so one that has no effect within a while is sent again.
  RunResult Session(const std::string& fault, const std::string& tracePath) {
    TempDir dir;
    for (const Report& report : kReports) WriteFile(dir.File(report.name), report.text);
    timespec written[2] = {{946684798, 0}, {946684798, 0}};  // 31/12/99 23:59:58 UTC
    utimensat(AT_FDCWD, dir.File("KW_UP10.TXT").c_str(), written, 0);
    int keys[2];
    if (pipe2(keys, O_CLOEXEC) != 0) return {};
    Launch launch = TallyIn(dir, KW_VIEW_FAULTS_PATH, {"TZ=UTC0", "KW_FAULT_TRACE=" + tracePath});
    if (!fault.empty()) launch.environment.push_back("KW_FAULT=" + fault);
    launch.input = keys[0];
    Child child;
    bool started = child.Start(launch);
    close(keys[0]);
    const std::vector<std::pair<std::string, std::string>> script = {
        {kMenuPrompt, "F"}, {kPagePrompt, "x"}, {kMenuPrompt, "D"}, {kPagePrompt, "x"},
        {kMenuPrompt, "U"}, {kPagePrompt, "x"}, {kMenuPrompt, "\x1b"}};
    std::vector<size_t> seen = {0, 0};  // menus, pages
    for (const auto& [screen, key] : script) {
      if (!started) break;
      size_t& count = seen[screen == kMenuPrompt ? 0 : 1];
      ++count;
      while (child.Running() && Occurrences(child.Output(), screen) < count) {
        child.WaitForGrowth(child.Output().size(), 1000);
      }
      // The screen is flushed just before waiting keys are thrown away: a
      // moment's quiet first makes a lost key rare.
      for (size_t drawn = 0; drawn != child.Output().size();) {
        drawn = child.Output().size();
        child.WaitForGrowth(drawn, 30);
      }
      if (!child.Running()) break;
      size_t before = child.Output().size();
      for (int attempt = 0; attempt < 5 && child.Running() && child.Output().size() == before; ++attempt) {
        if (write(keys[1], key.data(), key.size()) < 0) break;
        child.WaitForGrowth(before, 1000);
      }
    }
    close(keys[1]);
    return child.Wait(20000);
  }

  static size_t Occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
  }

  // The clean session's output, with one page as the fault leaves it.
  std::string WithPage(const Report& report, size_t bytesRead) const {
    std::string expected = clean_.output;
    std::string page = Page(report, report.text.size(), false);
    size_t at = expected.find(page);
    if (at == std::string::npos) return "<page of " + std::string(report.name) + " not in the clean session>";
    return expected.replace(at, page.size(), Page(report, bytesRead, true));
  }

  TempDir trace_;
  RunResult clean_;
  std::vector<TracedCall> calls_;
};

TEST_F(ViewerFaultSweep, EveryFileOperationOfASessionFailsInTurn) {
  for (const TracedCall& call : calls_) {
    EXPECT_TRUE(call.kind == "open" || call.kind == "time" || call.kind == "read" || call.kind == "close")
        << "the viewer only reads: " << call.kind;
  }
  ASSERT_EQ(calls_.size(), 1u + 3 + 3 * 4)
      << "the look for a publish under way, the check, then open, two reads and close for each page";
  ASSERT_EQ(calls_[0].path, "KW_TALLY.PUB");
  for (size_t i = 1; i < 4; ++i) ASSERT_EQ(calls_[i].path, "KW_UP10.TXT");

  for (size_t at = 0; at < calls_.size(); ++at) {
    const TracedCall& call = calls_[at];
    SCOPED_TRACE(call.Fault() + " on " + call.path);
    RunResult run = Session(call.Fault(), trace_.File("faulty"));
    ASSERT_EQ(run.signal, 0) << run.output;
    std::vector<TracedCall> met = ReadTrace(trace_.File("faulty"));
    ASSERT_GT(met.size(), at);
    EXPECT_TRUE(met[at].failed);

    if (at == 0) {  // no journal of a publish to open: nothing changes
      EXPECT_EQ(run.exitCode, 0);
      EXPECT_EQ(run.output, clean_.output);
      continue;
    }
    size_t i = at - 1;
    if (i < 3) {  // the report check: open, time, close of the upload report
      if (call.kind == "time") {
        EXPECT_EQ(run.exitCode, 0) << "the time query is not tested";
        std::string expected = clean_.output;
        const std::string shown = StampShown(run.output);
        for (size_t stamp = expected.find(kAnalyzed); stamp != std::string::npos;
             stamp = expected.find(kAnalyzed, stamp + 1)) {
          expected.replace(stamp + kAnalyzed.size(), shown.size(), shown);
        }
        EXPECT_EQ(run.output, expected) << "all but the stamp as in a clean session";
      } else {
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.output, kMissing);
      }
      continue;
    }
    const Report& report = kReports[(i - 3) / 4];
    size_t bytesRead = 0;
    for (size_t k = at - (i - 3) % 4; k < at; ++k) {
      if (calls_[k].kind == "read") bytesRead += calls_[k].bytes;
    }
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, WithPage(report, call.kind == "close" ? report.text.size() : bytesRead));
  }
}

}  // namespace
