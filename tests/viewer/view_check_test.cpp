// KW_VIEW refuses to start without its three reports: the error lines where
// the cursor stands, in the terminal's own colours, and exit code 1.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "tests/support/require_tool.h"
#include "tests/viewer/viewer_fixture.h"

namespace {

using ViewCheck = ViewerTest;

// Names, sizes and times of what a directory holds.
std::string Listing(const TempDir& dir) {
  std::string listing;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    struct stat st;
    lstat(entry.path().c_str(), &st);
    listing += entry.path().filename().string() + " " + std::to_string(st.st_size) + " " +
               std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) + " " +
               std::to_string(st.st_mode) + "\n";
  }
  return listing;
}

// Runs the viewer as the account nobody, which owns none of the reports.
constexpr const char kAsNobody[] = "setpriv --reuid=65534 --regid=65534 --clear-groups ";

TEST_F(ViewCheck, AMissingOrUnusableReportGivesTheErrorLinesAndExitCode1) {
  struct Case {
    const char* what;
    std::function<void(const TempDir&)> spoil;
    bool starts;
    bool asAnotherUser = false;  // the reports belong to root; the viewer runs as nobody
    bool givesAway = false;      // a report is given to nobody
  };
  const Case cases[] = {
      {"no upload report", [](const TempDir& d) { std::filesystem::remove(d.File("KW_UP10.TXT")); },
       false},
      {"no download report",
       [](const TempDir& d) { std::filesystem::remove(d.File("KW_DN10.TXT")); }, false},
      {"no files report", [](const TempDir& d) { std::filesystem::remove(d.File("KW_DNFIL.TXT")); },
       false},
      {"a directory for the download report",
       [](const TempDir& d) {
         std::filesystem::remove(d.File("KW_DN10.TXT"));
         std::filesystem::create_directory(d.File("KW_DN10.TXT"));
       },
       false},
      // The upload report is opened for writing too; the others only looked up.
      {"a read-only upload report",
       [](const TempDir& d) { SetReadOnly(d.File("KW_UP10.TXT"), true); }, false},
      {"a read-only download report",
       [](const TempDir& d) { SetReadOnly(d.File("KW_DN10.TXT"), true); }, true},
      // Reports that root's nightly run wrote, viewed from the sysop's own
      // account: readable, not writable, and not read-only.
      {"reports of another owner, readable only", [](const TempDir&) {}, true, true},
      {"a read-only upload report of another owner",
       [](const TempDir& d) { SetReadOnly(d.File("KW_UP10.TXT"), true); }, false, true},
      // No device is a report, and none is opened: an upload report that
      // names one is missing.
      {"an upload report that is a link to a device",
       [](const TempDir& d) {
         std::filesystem::remove(d.File("KW_UP10.TXT"));
         std::filesystem::create_symlink("/dev/null", d.File("KW_UP10.TXT"));
       },
       false},
      // Another account's link is no report, as it is no log.
      {"a files report that is another account's link",
       [](const TempDir& d) {
         WriteFile(d.File("files.txt"), "");
         std::filesystem::remove(d.File("KW_DNFIL.TXT"));
         std::filesystem::create_symlink(d.File("files.txt"), d.File("KW_DNFIL.TXT"));
         if (lchown(d.File("KW_DNFIL.TXT").c_str(), 65534, 65534) != 0) ADD_FAILURE() << "not given away";
       },
       false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if ((c.asAnotherUser || c.givesAway) && geteuid() != 0) {
      // Only root can give the reports another owner. Under CI that is a
      // failure; elsewhere the case is left out, and says so.
      if (UnderCi()) {
        ADD_FAILURE() << "needs root to make reports of another owner";
      } else {
        std::printf("[ SKIPPED  ] %s: needs root to make reports of another owner\n", c.what);
      }
      continue;
    }
    TempDir board;
    WriteReportSet(board, {"", "", ""});  // an empty report is accepted
    c.spoil(board);
    if (c.asAnotherUser) chmod(board.path().c_str(), 0755);  // nobody may look in
    const std::string before = Listing(board);
    TmuxSession tmux;
    const std::string viewer = std::string(c.asAnotherUser ? kAsNobody : "") + "'" KW_VIEW_PATH "'";
    // What the shell wrote stays; the lines follow from where the cursor stands.
    ASSERT_TRUE(tmux.Start("printf 'earlier output\\r\\nC:\\\\BBS> '; " + viewer, board.path()))
        << tmux.error();
    if (c.starts) {
      EXPECT_TRUE(tmux.WaitForText("Select item from menu")) << tmux.lastScreen().Dump();
      ASSERT_TRUE(tmux.SendKeys({"Escape"}));
      EXPECT_EQ(tmux.WaitForExit(), 0);
    } else {
      ASSERT_EQ(tmux.WaitForExit(), 1);
      ExpectedScreen expected;
      expected.Put(1, 1, "earlier output", kTerminalColour).Put(1, 2, "C:\\BBS>", kTerminalColour);
      expected.Put(1, 3, "ERROR :  File(s) missing, please run KW_TALLY.EXE !", kTerminalColour);
      EXPECT_EQ(expected.Mismatch(tmux.Screen()), "");
      int column = 0;
      int row = 0;
      ASSERT_TRUE(tmux.Cursor(&column, &row));
      EXPECT_EQ(column, 1);
      EXPECT_EQ(row, 6);  // after two empty lines
    }
    EXPECT_EQ(Listing(board), before);  // nothing made, changed or removed
  }
}

}  // namespace
