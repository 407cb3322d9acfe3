// KW_VIEW's report page in a real terminal: the report's lines exactly as
// written, whatever bytes they hold, and a report that has gone.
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
  const std::string long_line = std::string(254, '.') + "E" + "SKIPPED" + std::string(40, '-');
  // An 80-character line, a line over 255 characters, code-page-865 letters,
  // control bytes (ESC, bell, tab) and a Ctrl-Z that ends the text.
  const std::string awkward = Crlf(std::string(79, '=') + "|\n" + long_line + "\n" +
                                   "Bl\x86" "b\x91r og \x9B" "l, \x8F\x92\x9D\n" +
                                   "esc \x1B[2J bell \x07 tab \x09 end\n" +
                                   "last line\x1A" "after the end\nMORE\n");
  std::string numbered;
  for (const std::string& line : NumberedLines(1, 30)) numbered += line + "\n";

  struct Case {
    const char* what;
    std::string report;
    ExpectedScreen page;
    int prompt_row;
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
    EXPECT_TRUE(CursorAt(32, c.prompt_row));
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

}  // namespace
