// KW_VIEW's report page in a real terminal: the report's lines exactly as
// written, whatever bytes they hold, and a report that has gone.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/viewer/viewer_fixture.h"

namespace {

using ViewPage = ViewerTest;

std::vector<std::string> NumberedLines(int first, int last) {
  std::vector<std::string> lines;
  for (int n = first; n <= last; ++n) lines.push_back("line " + std::to_string(n));
  return lines;
}

TEST_F(ViewPage, ShowsTheReportAsWrittenWhateverItHolds) {
  WriteReports();
  const std::string longLine = std::string(254, '.') + "E" + "SKIPPED" + std::string(40, '-');
  // An 80-character line, a line over 255 characters, code-page-865 letters,
  // control bytes (ESC, bell, tab) and a Ctrl-Z that ends the text.
  const std::string awkward = Crlf(std::string(79, '=') + "|\n" + longLine + "\n" +
                                   "Bl\x86" "b\x91r og \x9B" "l, \x8F\x92\x9D\n" +
                                   "esc \x1B[2J bell \x07 tab \x09 end\n" +
                                   "last line\x1A" "after the end\nMORE\n");
  std::string numbered;
  for (const std::string& line : NumberedLines(1, 30)) numbered += line + "\n";

  struct Case {
    const char* what;
    std::string report;
    ExpectedScreen page;
    int promptRow;
  };
  const Case cases[] = {
      {"an empty report", "", PageShowing({}), 2},
      {"an awkward report", awkward,
       PageShowing({std::string(79, '=') + "|", "", std::string(80, '.'), std::string(80, '.'),
                    std::string(80, '.'), std::string(14, '.') + "E", "Blåbær og øl, ÅÆØ",
                    "esc ←[2J bell  tab ○ end", "last line"}),
       11},
      // More lines than fit: the first ones scroll off the top.
      {"a long report", Crlf(numbered), PageShowing(NumberedLines(8, 30)), 25},
  };
  ASSERT_TRUE(StartViewer());
  ASSERT_TRUE(Shows(MenuScreenShowing(kStamp)));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(dir_.File("KW_DNFIL.TXT"), c.report);  // read afresh for each page
    ASSERT_TRUE(Press("f", c.page));
    EXPECT_TRUE(CursorAt(32, c.promptRow));
    ASSERT_TRUE(Press("Escape", MenuScreenShowing(kStamp)));
  }
}

TEST_F(ViewPage, AReportGoneSinceTheStartGivesTheErrorLineAndTheViewerGoesOn) {
  WriteReports();
  ASSERT_TRUE(StartViewer());
  ASSERT_TRUE(Shows(MenuScreenShowing(kStamp)));
  std::filesystem::remove(dir_.File("KW_DNFIL.TXT"));
  // A rewritten upload report leaves the stamp taken at start.
  WriteFile(dir_.File("KW_UP10.TXT"), "new\r\n");
  ASSERT_TRUE(Press("f", PageShowing({"Error reading file KW_DNFIL.TXT !"})));
  EXPECT_TRUE(CursorAt(32, 3));
  ASSERT_TRUE(Press("Enter", MenuScreenShowing(kStamp)));
  ASSERT_TRUE(Press("u", PageShowing({"new"})));
  ASSERT_TRUE(Press("Enter", MenuScreenShowing(kStamp)));
  ASSERT_TRUE(tmux_.SendKeys({"Escape"}));
  EXPECT_EQ(tmux_.WaitForExit(), 0);
}

constexpr const char kCutLine[] = "*** The report goes on; a page shows only its first 64 KiB. ***";

// A report that never ends, or that nobody writes, must not hold the viewer:
// the page shows what a page can hold (or nothing) and the menu comes back.
// A device is no report at all: /dev/zero is a page that cannot be read.
TEST_F(ViewPage, AReportThatNeverEndsOrNeverComesDoesNotHoldTheViewer) {
  WriteReports();
  ASSERT_TRUE(StartViewer());
  ASSERT_TRUE(Shows(MenuScreenShowing(kStamp)));

  std::filesystem::remove(dir_.File("KW_DNFIL.TXT"));
  std::filesystem::create_symlink("/dev/zero", dir_.File("KW_DNFIL.TXT"));
  ASSERT_TRUE(Press("f", PageShowing({"Error reading file KW_DNFIL.TXT !"})));
  EXPECT_TRUE(CursorAt(32, 3));
  ASSERT_TRUE(Press("Enter", MenuScreenShowing(kStamp)));

  // NUL bytes past the bound: one line, cut to 255 blanks, then the cut line.
  std::filesystem::remove(dir_.File("KW_DNFIL.TXT"));
  WriteFile(dir_.File("KW_DNFIL.TXT"), std::string(100 * 1024, '\0'));
  ASSERT_TRUE(Press("f", PageShowing({"", "", "", "", kCutLine})));
  EXPECT_TRUE(CursorAt(32, 7));
  ASSERT_TRUE(Press("Enter", MenuScreenShowing(kStamp)));

  // A FIFO that nobody writes: an empty page at once.
  std::filesystem::remove(dir_.File("KW_DNFIL.TXT"));
  ASSERT_EQ(mkfifo(dir_.File("KW_DNFIL.TXT").c_str(), 0644), 0);
  ASSERT_TRUE(Press("f", PageShowing({})));
  ASSERT_TRUE(Press("Enter", MenuScreenShowing(kStamp)));

  // A FIFO written for ever: the page ends at its bound, or, should the
  // writer fall behind, at the first read that finds nothing yet.
  pid_t writer = fork();
  if (writer == 0) {
    int fd = open(dir_.File("KW_DNFIL.TXT").c_str(), O_RDWR);
    std::string lines;
    for (int i = 0; i < 1000; ++i) lines += "a line that never stops coming\r\n";
    while (write(fd, lines.data(), lines.size()) > 0) {
    }
    _exit(0);
  }
  ASSERT_GT(writer, 0);
  usleep(200 * 1000);  // the FIFO's buffer is full by now
  size_t before = tmux_.OutputSize();
  ASSERT_TRUE(tmux_.SendKeys({"f"}));
  EXPECT_TRUE(tmux_.WaitFor([&](const ScreenImage& screen) {
    return tmux_.OutputSize() > before && screen.Contains("Press any key to continue") &&
           (screen.Contains(kCutLine) || screen.Contains("Error reading file KW_DNFIL.TXT !"));
  })) << tmux_.lastScreen().Dump();
  ASSERT_TRUE(Press("Enter", MenuScreenShowing(kStamp)));
  kill(writer, SIGKILL);
  waitpid(writer, nullptr, 0);
  ASSERT_TRUE(tmux_.SendKeys({"Escape"}));
  EXPECT_EQ(tmux_.WaitForExit(), 0);
}

TEST_F(ViewPage, AnUploadReportThatIsAFifoDoesNotHoldTheCheck) {
  WriteReports();
  std::filesystem::remove(dir_.File("KW_UP10.TXT"));
  ASSERT_EQ(mkfifo(dir_.File("KW_UP10.TXT").c_str(), 0644), 0);
  ASSERT_TRUE(StartViewer());
  EXPECT_TRUE(tmux_.WaitForText("Select item from menu")) << tmux_.lastScreen().Dump();
  ASSERT_TRUE(Press("u", PageShowing({})));
  ASSERT_TRUE(tmux_.SendKeys({"Enter"}));
  ASSERT_TRUE(tmux_.WaitForText("Select item from menu"));
  ASSERT_TRUE(tmux_.SendKeys({"Escape"}));
  EXPECT_EQ(tmux_.WaitForExit(), 0);
}

}  // namespace
