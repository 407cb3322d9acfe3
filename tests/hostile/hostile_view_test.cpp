// KW_VIEW showing reports that hold every byte value, and the reports
// KW_TALLY wrote from hostile names: every byte is drawn as its glyph where
// the DOS screen puts it, the bell only rings, a backspace only moves the
// cursor, and nothing the terminal is sent acts on it beyond what the
// viewer's own drawing asks for. Nor does a report page show what another
// account's link or a device stands for.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "console/cp865_glyphs.h"
#include "tests/analyser/tally_fixture.h"
#include "tests/support/every_byte.h"
#include "tests/support/reference_model.h"
#include "tests/viewer/viewer_fixture.h"

namespace {

using tally_fixture::Call;
using tally_fixture::Repeat;
using tally_fixture::Transfer;

// The report page as the DOS console draws it: the lines from (1,1) in
// cyan, an 80-column row full moving on to the next row, an empty line, then
// the prompt in yellow. Pages here fit the screen without scrolling.
struct Page {
  ExpectedScreen screen;
  int cursorColumn = 1;
  int cursorRow = 1;
};

Page PageOf(const std::string& report) {
  Page page;
  int column = 1;
  int row = 1;
  auto lineFeed = [&] {
    ++row;
    EXPECT_LE(row, 25) << "the page would scroll";
  };
  for (const std::string& line : reference_model::TextLines(report)) {
    for (char c : line) {
      unsigned char byte = static_cast<unsigned char>(c);
      if (byte == 7) continue;  // the bell only sounds
      if (byte == 8) {
        if (column > 1) --column;
        continue;
      }
      std::string glyph;
      AppendGlyphUtf8(byte, &glyph);
      page.screen.Put(column, row, glyph, kCyan);
      if (++column > 80) {
        column = 1;
        lineFeed();
      }
    }
    column = 1;
    lineFeed();
  }
  lineFeed();  // the empty line
  page.screen.Put(1, row, kPrompt, kYellow);
  page.cursorColumn = 32;
  page.cursorRow = row;
  return page;
}

// What the viewer sent the terminal, less its own drawing (cursor
// positions, clearing, colours, the scroll of the last row and the restore),
// must hold no control but the bells of the data: no other C0 byte, no
// escape, and, decoded as UTF-8, no C1 control.
::testing::AssertionResult OnlyGlyphsAndBells(const std::string& output, int bells) {
  int rung = 0;
  size_t i = 0;
  while (i < output.size()) {
    unsigned char c = static_cast<unsigned char>(output[i]);
    if (c == 0x1B) {
      size_t end = i + 1;
      if (end < output.size() && output[end] == '[') {
        ++end;
        while (end < output.size() && (std::isdigit(static_cast<unsigned char>(output[end])) ||
                                       output[end] == ';' || output[end] == '?')) {
          ++end;
        }
        if (end >= output.size() || std::string("HJmrh").find(output[end]) == std::string::npos) {
          return ::testing::AssertionFailure() << "a sequence the viewer does not draw with at " << i;
        }
      } else if (end >= output.size() || std::string("78D").find(output[end]) == std::string::npos) {
        return ::testing::AssertionFailure() << "an escape the viewer does not draw with at " << i;
      }
      i = end + 1;
    } else if (c == 0x07) {
      ++rung;
      ++i;
    } else if (c < 0x20 || c == 0x7F) {
      return ::testing::AssertionFailure() << "control byte " << int(c) << " at " << i;
    } else if (c >= 0x80) {
      size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
      if (length == 0 || i + length > output.size()) {
        return ::testing::AssertionFailure() << "not UTF-8 at " << i;
      }
      if (c == 0xC2 && static_cast<unsigned char>(output[i + 1]) < 0xA0) {
        return ::testing::AssertionFailure() << "a C1 control at " << i;
      }
      i += length;
    } else {
      ++i;
    }
  }
  if (rung != bells) return ::testing::AssertionFailure() << rung << " bells, not " << bells;
  return ::testing::AssertionSuccess();
}

using HostileView = ViewerTest;

TEST_F(HostileView, AReportOfEveryByteValueShowsEachAsItsGlyph) {
  WriteReports();
  const std::string report = EveryByteReport();
  WriteFile(dir_.File("KW_DNFIL.TXT"), report);
  ASSERT_TRUE(StartViewer());
  ASSERT_TRUE(Shows(MenuScreenShowing(kStamp)));
  Page page = PageOf(report);
  ASSERT_TRUE(Press("f", page.screen));
  EXPECT_TRUE(CursorAt(page.cursorColumn, page.cursorRow));
  EXPECT_TRUE(OnlyGlyphsAndBells(tmux_.Output(), 1));
  ASSERT_TRUE(Press("Enter", MenuScreenShowing(kStamp)));
  ASSERT_TRUE(tmux_.SendKeys({"Escape"}));
  EXPECT_EQ(tmux_.WaitForExit(), 0);
}

// An 8-bit terminal (the pane under LC_ALL=C): not one byte of 0x80 and
// above reaches it, so no report byte can be a C1 control there, and the
// frame is drawn with the DEC line-drawing set.
TEST_F(HostileView, UnderAnEightBitLocaleNoByteOfTheC1RangeIsSent) {
  WriteReports();
  WriteFile(dir_.File("KW_DNFIL.TXT"), EveryByteReport());
  ASSERT_TRUE(tmux_.Start(kViewer, dir_.path(), {"TZ=UTC0", "LC_ALL=C", "LANG=C"})) << tmux_.error();
  ASSERT_TRUE(tmux_.WaitForText("Select item from menu")) << tmux_.lastScreen().Dump();
  size_t before = tmux_.OutputSize();
  ASSERT_TRUE(tmux_.SendKeys({"f"}));
  ASSERT_TRUE(tmux_.WaitFor([&](const ScreenImage& s) {
    return tmux_.OutputSize() > before && s.Contains("Press any key to continue");
  })) << tmux_.lastScreen().Dump();
  ASSERT_TRUE(tmux_.SendKeys({"Enter"}));
  ASSERT_TRUE(tmux_.WaitForText("Select item from menu"));
  ASSERT_TRUE(tmux_.SendKeys({"Escape"}));
  EXPECT_EQ(tmux_.WaitForExit(), 0);
  const std::string output = tmux_.Output();
  for (size_t i = 0; i < output.size(); ++i) {
    ASSERT_LT(static_cast<unsigned char>(output[i]), 0x80) << "at " << i;
  }
  EXPECT_NE(output.find("\x1b)0\x0elqqqq"), std::string::npos);  // the frame's top-left corner and edge
}

TEST_F(HostileView, TheReportsOfHostileNamesShowAsTheirGlyphs) {
  // Names that would clear the screen, set the title, ring, move the cursor,
  // reset the terminal or shift its character set if their bytes were sent.
  const std::vector<std::string> names = {
      "\x1B[2J\x1B[H", "\x9B" "2J\x9B" "H", "\x1B]0;pwned\x07", "\x07\x07\x07" "bell", "back\x08\x08\x08\x08",
      "\x1B" "c reset",  "\x0E\x0F shift", std::string("\0nul\0", 5), "\x7F\x80\x81\x9F\xA0\xFF", "\x1B[31mred"};
  std::string transfers;
  std::string calls;
  for (size_t i = 0; i < names.size(); ++i) {
    transfers += Repeat(static_cast<int>(i) + 1, Transfer('D', names[i], names[i])) +
                 Repeat(10 - static_cast<int>(i), Transfer('U', names[i], names[i]));
    calls += Call(names[i]);
  }
  WriteFile(dir_.File("FILES.LOG"), transfers);
  WriteFile(dir_.File("ACTIVITY.LOG"), calls);
  ASSERT_EQ(RunProgram(KW_TALLY_PATH, {}, dir_.path()).exitCode, 0);
  ASSERT_TRUE(SetModificationTime(dir_.File("KW_UP10.TXT"), 1999, 12, 31, 23, 59, 58));
  ASSERT_TRUE(StartViewer());
  ASSERT_TRUE(Shows(MenuScreenShowing(kStamp)));
  struct Entry {
    const char* key;
    const char* report;
  };
  int bells = 0;
  for (const Entry& entry : {Entry{"d", "KW_DN10.TXT"}, Entry{"u", "KW_UP10.TXT"}, Entry{"f", "KW_DNFIL.TXT"}}) {
    SCOPED_TRACE(entry.report);
    std::string report = ReadFile(dir_.File(entry.report));
    ASSERT_NE(report.find("\x1B[2J"), std::string::npos) << "the names are in the report";
    bells += static_cast<int>(std::count(report.begin(), report.end(), '\a'));
    Page page = PageOf(report);
    ASSERT_TRUE(Press(entry.key, page.screen));
    EXPECT_TRUE(CursorAt(page.cursorColumn, page.cursorRow));
    ASSERT_TRUE(Press("Enter", MenuScreenShowing(kStamp)));
  }
  EXPECT_TRUE(OnlyGlyphsAndBells(tmux_.Output(), bells));
  ASSERT_TRUE(tmux_.SendKeys({"Escape"}));
  EXPECT_EQ(tmux_.WaitForExit(), 0);
}

// Another account links KW_DNFIL.TXT to a root-only file, then to a
// terminal line (here a pseudo-terminal with a caller's bytes waiting):
// root's viewer shows neither. The link is not followed, and the line is
// never opened at all, since opening a serial line and closing it hangs up
// its caller; each page is one that cannot be read.
TEST_F(HostileView, APageNeverFollowsAnotherAccountsLinkNorOpensADevice) {
  KW_REQUIRE_TOOL(geteuid() == 0, "root, to give a link to the account nobody");
  TempDir outside;
  WriteFile(outside.File("secret"), "ROOT-ONLY TEXT\r\n");
  ASSERT_EQ(chmod(outside.File("secret").c_str(), 0600), 0);
  int line = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(line, 0);
  ASSERT_EQ(grantpt(line), 0);
  ASSERT_EQ(unlockpt(line), 0);
  const std::string device = ptsname(line);
  ASSERT_EQ(write(line, "MODEM LINE\r", 11), 11);
  int opens = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(inotify_add_watch(opens, device.c_str(), IN_OPEN), 0);

  WriteReports();
  ASSERT_TRUE(StartViewer());
  ASSERT_TRUE(Shows(MenuScreenShowing(kStamp)));
  const ExpectedScreen unreadable = PageShowing({"Error reading file KW_DNFIL.TXT !"});
  std::filesystem::remove(dir_.File("KW_DNFIL.TXT"));
  std::filesystem::create_symlink(outside.File("secret"), dir_.File("KW_DNFIL.TXT"));
  ASSERT_EQ(lchown(dir_.File("KW_DNFIL.TXT").c_str(), 65534, 65534), 0);
  EXPECT_TRUE(Press("f", unreadable));
  ASSERT_TRUE(Press("Enter", MenuScreenShowing(kStamp)));

  std::filesystem::remove(dir_.File("KW_DNFIL.TXT"));
  std::filesystem::create_symlink(device, dir_.File("KW_DNFIL.TXT"));
  EXPECT_TRUE(Press("f", unreadable));
  ASSERT_TRUE(Press("Enter", MenuScreenShowing(kStamp)));
  char event[4096];
  EXPECT_LT(read(opens, event, sizeof event), 0) << device << " was opened";
  close(opens);
  close(line);
  ASSERT_TRUE(tmux_.SendKeys({"Escape"}));
  EXPECT_EQ(tmux_.WaitForExit(), 0);
}

}  // namespace
