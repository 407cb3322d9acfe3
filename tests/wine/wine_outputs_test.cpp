// What KW_TALLY.EXE writes beside its reports, under wine against KW_TALLY:
// the line on standard error of each kind of failure, naming the file or
// the option as on Linux with the system's own reason, in UTF-8 as the
// console text is; a device's name refused as a file of the lists; -q
// leaving standard output empty; and the lists (JSON,
// web page, callers' report) of the same run, apart from the analysis time,
// which each build takes from its clock in the zone's own offset.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/board_lines.h"
#include "tests/support/test_support.h"
#include "tests/wine/wine_support.h"

namespace {

using board_lines::Call;
using board_lines::Transfer;
using wine_support::WindowsBuild;

struct Pair {
  RunResult windows;
  RunResult linux;
};

class WineOutputs : public testing::Test {
 protected:
  void SetUp() override {
    build_ = wine_support::FindWindowsBuild();
    ASSERT_FALSE(build_.bin.empty());
  }

  // Both builds on fresh copies of the sample board, made ready by the setup.
  Pair RunBoth(const std::vector<std::string>& args, const std::function<void(const TempDir&)>& setup = {},
               const std::vector<std::string>& environment = {}) {
    Pair runs;
    windows_ = std::make_unique<TempDir>();
    linux_ = std::make_unique<TempDir>();
    for (const TempDir* board : {windows_.get(), linux_.get()}) {
      CopySampleBoard(*board);
      if (setup) setup(*board);
    }
    std::vector<std::string> windowsArgs;
    std::vector<std::string> linuxArgs;
    for (const std::string& a : args) {
      windowsArgs.push_back(wine_support::WindowsArgument(a));
      linuxArgs.push_back(wine_support::LinuxArgument(a));
    }
    runs.windows = wine_support::RunUnderWine(build_, "KW_TALLY.EXE", windowsArgs, windows_->path(), environment);
    runs.linux = wine_support::Run(KW_TALLY_PATH, linuxArgs, linux_->path(), environment);
    return runs;
  }

  // The boards of the last runs.
  const TempDir& windowsBoard() const { return *windows_; }
  const TempDir& linuxBoard() const { return *linux_; }

  WindowsBuild build_;
  std::unique_ptr<TempDir> windows_;
  std::unique_ptr<TempDir> linux_;
};

// The reasons are wine's words for the Windows errors (ERROR_FILE_NOT_FOUND,
// ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED); Windows itself words them
// otherwise ("The system cannot find the file specified").
TEST_F(WineOutputs, EveryFailureLineNamesItsFileWithTheSystemsReason) {
  struct Case {
    const char* what;
    std::vector<std::string> args;  // code page 865
    std::function<void(const TempDir&)> setup;
    std::string windowsLine;  // UTF-8
    std::string linuxLine;
  } cases[] = {
      {"no transfer log", {}, [](const TempDir& dir) { std::filesystem::remove(dir.File("FILES.LOG")); },
       "KW_TALLY: FILES.LOG: File not found", "KW_TALLY: FILES.LOG: No such file or directory"},
      {"a Nordic name of no log", {"bj\x9Brn.log"}, {}, "KW_TALLY: BJØRN.LOG: File not found",
       "KW_TALLY: BJ?RN.LOG: No such file or directory"},
      {"a read-only files report", {},
       [](const TempDir& dir) {
         WriteFile(dir.File("KW_DNFIL.TXT"), "old\r\n");
         SetReadOnly(dir.File("KW_DNFIL.TXT"), true);
       },
       "KW_TALLY: KW_DNFIL.TXT: Access denied", "KW_TALLY: KW_DNFIL.TXT: Permission denied"},
      {"a directory under a scratch file's name", {},
       [](const TempDir& dir) { std::filesystem::create_directory(dir.File("KW_STAT.TMP")); },
       "KW_TALLY: KW_STAT.TMP: Access denied", "KW_TALLY: KW_STAT.TMP: Is a directory"},
      {"a read-only callers' report that the set leaves out", {},
       [](const TempDir& dir) {
         WriteFile(dir.File("KW_CALL10.TXT"), "old\r\n");
         SetReadOnly(dir.File("KW_CALL10.TXT"), true);
       },
       "KW_TALLY: KW_CALL10.TXT: Access denied", "KW_TALLY: KW_CALL10.TXT: Permission denied"},
      {"-C into no folder", {"-C", "\x8FSEN"}, {}, "KW_TALLY: -C: ÅSEN: File not found",
       "KW_TALLY: -C: ?SEN: No such file or directory"},
      {"no exclusion file", {"--exclude-file=UTEL\x9DTT.TXT"}, {},
       "KW_TALLY: --exclude-file: UTELØTT.TXT: File not found",
       "KW_TALLY: --exclude-file: UTEL?TT.TXT: No such file or directory"},
      {"a device as the exclusion file", {"--exclude-file=CON"}, {}, "KW_TALLY: --exclude-file: CON: File not found",
       "KW_TALLY: --exclude-file: CON: No such file or directory"},
      {"-C into a device", {"-C", "NUL"}, {}, "KW_TALLY: -C: NUL: Directory name invalid",
       "KW_TALLY: -C: NUL: No such file or directory"},
      {"the JSON in no folder", {"--json=NO/SUCH/LISTS.JSON"}, {},
       "KW_TALLY: NO/SUCH/LISTS.JSON.NEW: Path not found",
       "KW_TALLY: NO/SUCH/LISTS.JSON.NEW: No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Pair runs = RunBoth(c.args, [&](const TempDir& dir) {
      if (c.setup) c.setup(dir);
    });
    EXPECT_EQ(runs.windows.exitCode, 1);
    EXPECT_EQ(runs.linux.exitCode, 1);
    EXPECT_EQ(runs.windows.errors, c.windowsLine + "\r\n");
    EXPECT_EQ(runs.linux.errors, c.linuxLine + "\n");
    EXPECT_EQ(runs.windows.output, runs.linux.output);
  }
}

// A device's name is no file on Windows (where the Linux build makes a file
// of that name): the lists' file under one is refused before anything opens
// the device, and the run ends as one that cannot write its set does.
TEST_F(WineOutputs, ADevicesNameIsNoFileOfTheLists) {
  for (std::string name : {"NUL.JSON", "com1.htm", "WWW/AUX"}) {
    SCOPED_TRACE(name);
    std::string option = (name.ends_with(".htm") ? "--html=" : "--json=") + name;
    Pair runs = RunBoth({option}, [](const TempDir& dir) { std::filesystem::create_directory(dir.File("WWW")); });
    EXPECT_EQ(runs.linux.exitCode, 0);
    EXPECT_EQ(runs.windows.exitCode, 1);
    EXPECT_EQ(runs.windows.errors, "KW_TALLY: " + name + ": Invalid name\r\n");
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(windowsBoard().path())) {
      left.push_back(entry.path().filename().string());
    }
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"ACTIVITY.LOG", "FILES.LOG", "WWW"})) << "no report published";
  }
}

TEST_F(WineOutputs, TheViewersFolderThatIsNoneIsNamed) {
  TempDir dir;
  RunResult windows = wine_support::RunUnderWine(build_, "KW_VIEW.EXE", {"-C", "BJØRN"}, dir.path());
  EXPECT_EQ(windows.exitCode, 1);
  EXPECT_EQ(windows.errors, "KW_VIEW: -C: BJØRN: File not found\r\n");
  EXPECT_EQ(windows.output, "");
}

TEST_F(WineOutputs, QuietLeavesStandardOutputEmpty) {
  for (const char* quiet : {"-q", "--quiet"}) {
    SCOPED_TRACE(quiet);
    Pair good = RunBoth({quiet, "--callers"});
    EXPECT_EQ(good.windows.exitCode, 0);
    EXPECT_EQ(good.windows.output, "");
    EXPECT_EQ(good.windows.errors, "");
    for (const char* report : {"KW_UP10.TXT", "KW_DN10.TXT", "KW_CALL10.TXT", "KW_DNFIL.TXT"}) {
      EXPECT_EQ(ReadFile(windowsBoard().File(report)), ReadFile(linuxBoard().File(report))) << report;
    }
    Pair failed = RunBoth({"NOPE.LOG", quiet});
    EXPECT_EQ(failed.windows.exitCode, 1);
    EXPECT_EQ(failed.windows.output, "");
    EXPECT_EQ(failed.windows.errors, "KW_TALLY: NOPE.LOG: File not found\r\n");
  }
}

// Zones of both halves of the world and one behind UTC by half an hour,
// so that summer time and standard time are both met whatever the season.
TEST_F(WineOutputs, TheListsAreTheLinuxBuildsApartFromTheClockInTheZonesOffset) {
  auto hostileNames = [](const TempDir& dir) {
    std::string transfers = ReadFile(dir.File("FILES.LOG"));
    std::string calls = ReadFile(dir.File("ACTIVITY.LOG"));
    for (const char* name : {"<script>alert(1)</script>", "TOM & JERRY", "SAY \"HI\" \\ THERE"}) {
      for (int i = 0; i < 30; ++i) {
        transfers += Transfer(i % 3 ? 'D' : 'U', "HOSTILE.ZIP", name);
        calls += Call(name);
      }
    }
    WriteFile(dir.File("FILES.LOG"), transfers);
    WriteFile(dir.File("ACTIVITY.LOG"), calls);
  };
  const std::vector<std::string> files = {"KW_UP10.TXT", "KW_DN10.TXT", "KW_CALL10.TXT", "KW_DNFIL.TXT",
                                          "TOP.JSON",    "TOP.HTM"};
  for (const char* zone : {"Europe/Oslo", "Australia/Sydney", "America/St_Johns"}) {
    SCOPED_TRACE(zone);
    Pair runs = RunBoth({"--callers", "--json=TOP.JSON", "--html=TOP.HTM", "--caller-log-title=\x8FLESUND <NODE 1>"},
                        hostileNames, {std::string("TZ=") + zone});
    ASSERT_EQ(runs.windows.exitCode, 0) << runs.windows.errors;
    ASSERT_EQ(runs.linux.exitCode, 0) << runs.linux.errors;
    for (const std::string& file : files) {
      std::vector<std::string> windowsStamps;
      std::vector<std::string> linuxStamps;
      std::string windows = wine_support::WithoutClock(ReadFile(windowsBoard().File(file)), &windowsStamps);
      std::string linux = wine_support::WithoutClock(ReadFile(linuxBoard().File(file)), &linuxStamps);
      EXPECT_TRUE(windows == linux) << file;
      ASSERT_EQ(windowsStamps.size(), linuxStamps.size()) << file;
      EXPECT_EQ(linuxStamps.size(), file.starts_with("TOP.") ? 1u : 0u) << file;
      for (size_t i = 0; i < linuxStamps.size(); ++i) {
        EXPECT_EQ(wine_support::ClockDifference(windowsStamps[i], linuxStamps[i]), "") << file;
      }
    }
  }
}

}  // namespace
