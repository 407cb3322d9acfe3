// KW_VIEW's menu in a real terminal: what it draws, which keys open which
// report, and how it ends.
#include <string>
#include <vector>

#include "tests/viewer/viewer_fixture.h"

namespace {

using ViewMenu = ViewerTest;

// The terminal's settings before and after the viewer, into files of a
// directory of their own.
std::string WithTerminalSettingsSaved(const TempDir& dir, const std::string& viewer) {
  return "stty -g > '" + dir.File("before") + "'; " + viewer + "; rc=$?; stty -g > '" +
         dir.File("after") + "'; (exit $rc)";
}

void ExpectTerminalRestored(const TempDir& dir) {
  std::string before = ReadFile(dir.File("before"));
  EXPECT_NE(before, "");
  EXPECT_EQ(ReadFile(dir.File("after")), before);
}

TEST_F(ViewMenu, DrawsTheWholeMenuAndEndsOnEscWithAClearedScreen) {
  WriteReports();
  TempDir settings;
  ASSERT_TRUE(StartViewer(WithTerminalSettingsSaved(settings, kViewer)));
  ASSERT_TRUE(Shows(MenuScreenShowing(kStamp)));
  EXPECT_TRUE(CursorAt(60, 17));

  ASSERT_TRUE(tmux_.SendKeys({"Escape"}));
  EXPECT_EQ(tmux_.WaitForExit(), 0);
  EXPECT_TRUE(Shows(ExpectedScreen()));
  EXPECT_TRUE(CursorAt(1, 1));
  ExpectTerminalRestored(settings);
}

TEST_F(ViewMenu, CtrlCEndsWithExitCode255AndTheTerminalRestored) {
  WriteReports();
  TempDir settings;
  ASSERT_TRUE(StartViewer(WithTerminalSettingsSaved(settings, kViewer)));
  ASSERT_TRUE(Shows(MenuScreenShowing(kStamp)));
  ASSERT_TRUE(tmux_.SendKeys({"C-c"}));
  EXPECT_EQ(tmux_.WaitForExit(), 255);
  EXPECT_EQ(tmux_.Screen().Text(60, 17, 2), "^C") << tmux_.lastScreen().Dump();
  EXPECT_TRUE(CursorAt(1, 18));
  ExpectTerminalRestored(settings);
}

TEST_F(ViewMenu, EachLetterInEitherCaseShowsItsReportAndAnyKeyComesBack) {
  WriteReports();
  const std::vector<std::string> uploads = {"Top uploaders", "SOME ONE       12"};
  const std::vector<std::string> downloads = {"Top downloaders", "ANOTHER ONE    34"};
  const std::vector<std::string> files = {"Top files", "FILE.ZIP       56"};
  struct Case {
    const char* key;
    const std::vector<std::string>& report;
    const char* back;  // the key that ends the page
  };
  const Case cases[] = {
      {"f", files, "Escape"}, {"d", downloads, "Enter"}, {"u", uploads, "F1"},
      {"F", files, "Left"},   {"D", downloads, "x"},     {"U", uploads, "Space"},
  };
  ASSERT_TRUE(StartViewer());
  ASSERT_TRUE(Shows(MenuScreenShowing(kStamp)));
  for (const Case& c : cases) {
    ASSERT_TRUE(Press(c.key, PageShowing(c.report)));
    EXPECT_TRUE(CursorAt(32, 4)) << c.key;
    ASSERT_TRUE(Press(c.back, MenuScreenShowing(kStamp)));
  }
  EXPECT_EQ(tmux_.WaitForExit(0), -1);  // still running, after Esc on a page too
}

TEST_F(ViewMenu, KeysWithoutAReportRedrawTheMenu) {
  WriteReports();
  ASSERT_TRUE(StartViewer());
  ASSERT_TRUE(Shows(MenuScreenShowing(kStamp)));
  // Each comes as several bytes, or is a letter of no entry: none may open a
  // report (Left ends in "D") or end the viewer (they start with ESC).
  for (const char* key : {"F1", "Up", "Left", "Right", "Down", "Home", "End", "PPage", "NPage",
                          "IC", "DC", "F10", "F12", "M-f", "Enter", "Space", "q", "1", "c"}) {
    ASSERT_TRUE(Press(key, MenuScreenShowing(kStamp)));
    EXPECT_TRUE(CursorAt(60, 17)) << key;
  }
  EXPECT_EQ(tmux_.WaitForExit(0), -1);
  // Alt with a control key or a letter outside ASCII sends ESC and a byte
  // that is no letter: no key at all, so only the "q" after it redraws.
  for (const char* key : {"M-BSpace", "M-Enter", "M-Tab", "M-C-a", "M-ø"}) {
    size_t before = tmux_.OutputSize();
    ASSERT_TRUE(tmux_.SendKeys({key, "q"}));
    EXPECT_TRUE(Shows(MenuScreenShowing(kStamp), before)) << key;
    EXPECT_EQ(tmux_.WaitForExit(0), -1) << key;
  }
  ASSERT_TRUE(tmux_.SendKeys({"Escape"}));
  EXPECT_EQ(tmux_.WaitForExit(), 0);
}

// With the callers' report in the set the menu offers it on a fourth line,
// in the others' style, and C shows it; without it the menu is the one
// above, where C is a key of no entry.
TEST_F(ViewMenu, TheCallersReportHasAFourthLineWhenItIsThere) {
  WriteReports();
  WriteFile(dir_.File("KW_CALL10.TXT"), Crlf("Top callers\nA CALLER       78\n"));
  ExpectedScreen withCallers = MenuScreenShowing(kStamp);
  withCallers.Put(20, 13, "[C]allers ...........", kCyan).Put(42, 13, "[TOP-10] users.", kCyan);
  withCallers.Put(21, 13, "C", kLightMagenta);
  ASSERT_TRUE(StartViewer());
  ASSERT_TRUE(Shows(withCallers));
  for (const char* key : {"c", "C"}) {
    ASSERT_TRUE(Press(key, PageShowing({"Top callers", "A CALLER       78"})));
    ASSERT_TRUE(Press("x", withCallers));
  }
  ASSERT_TRUE(Press("u", PageShowing({"Top uploaders", "SOME ONE       12"})));
  ASSERT_TRUE(Press("x", withCallers));
  ASSERT_TRUE(tmux_.SendKeys({"Escape"}));
  EXPECT_EQ(tmux_.WaitForExit(), 0);
}

}  // namespace
