// --help, -h and --version on the built programs, as a Unix user types them:
// the text on standard output only, exit code 0, not a file of the board
// touched, and no byte for the terminal; the version each program's own
// screen shows, as the output can show it. Every other argument keeps its
// DOS meaning: /? is still the syntax screen, -V still a log name.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/package_version.h"
#include "common/unix_usage.h"
#include "tests/support/require_tool.h"
#include "tests/support/test_support.h"
#include "tests/support/tmux_session.h"

namespace {

// Every entry of a directory with its bytes and modification time.
std::map<std::string, std::string> Snapshot(const std::string& directory) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    struct stat st;
    lstat(entry.path().c_str(), &st);
    entries[entry.path().filename().string()] =
        ReadFile(entry.path().string()) + "@" + std::to_string(st.st_mtim.tv_sec) + "." +
        std::to_string(st.st_mtim.tv_nsec);
  }
  return entries;
}

// A board a normal run would change everywhere: logs to read, old reports to
// replace, scratch files to empty and a DEBUG to delete.
void WriteBoard(const TempDir& dir) {
  WriteFile(dir.File("FILES.LOG"), Crlf("010126 1200 D   FILE.ZIP     SOME ONE\n"));
  WriteFile(dir.File("ACTIVITY.LOG"), Crlf("  01/01/26 12:00    SOME ONE\n"));
  for (const char* name : {"KW_UP10.TXT", "KW_DN10.TXT", "KW_DNFIL.TXT", "KW_UP.TMP", "DEBUG"}) {
    WriteFile(dir.File(name), std::string("old ") + name + "\r\n");
  }
}

// What any text for a pipe or a terminal must be: printable ASCII lines of
// at most 79 columns, each ended by LF, nothing a terminal would act on;
// only the screen versions' beta, a UTF-8 "ß", is not ASCII.
void ExpectPlainText(std::string text) {
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  for (size_t at; (at = text.find("\xC3\x9F")) != std::string::npos;) text.replace(at, 2, "b");
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    EXPECT_LE(line.size(), 79u) << line;
    for (char c : line) {
      EXPECT_TRUE(c >= 0x20 && c < 0x7F) << "byte " << static_cast<int>(static_cast<unsigned char>(c))
                                         << " in: " << line;
    }
  }
}

struct Program {
  const char* name;
  const char* path;
  const char* manual;         // the page the usage text sends the reader to
  const char* screenVersion;  // as the program's own screen shows it, in UTF-8
  int helpLines;              // the most lines its usage text may have
};

// KW_VIEW's usage text is one screen of 80x24 with the shell's next prompt.
// KW_TALLY's lists each of its options with an example, which 23 lines
// cannot hold at a readable 79 columns; it is read through a pager, and
// its bound only keeps it from growing without notice.
const Program kPrograms[] = {{"KW_TALLY", KW_TALLY_PATH, "man kw_tally", "0ß03", 70},
                             {"KW_VIEW", KW_VIEW_PATH, "man kw_view", "0ß04", 23}};

TEST(UsageRequest, OnlyTheExactWordsInAnyCaseAreRequests) {
  struct Case {
    std::vector<const char*> args;
    UsageRequest request;
  };
  const Case cases[] = {
      {{"--help"}, UsageRequest::kHelp},
      {{"-h"}, UsageRequest::kHelp},
      {{"-H"}, UsageRequest::kHelp},
      {{"--HELP"}, UsageRequest::kHelp},
      {{"--hElP"}, UsageRequest::kHelp},
      {{"--version"}, UsageRequest::kVersion},
      {{"--VERSION"}, UsageRequest::kVersion},
      {{"FILES.LOG", "--help"}, UsageRequest::kHelp},
      {{"--version", "--help"}, UsageRequest::kVersion},
      {{"-h", "--version"}, UsageRequest::kHelp},
      {{}, UsageRequest::kNone},
      {{"-V"}, UsageRequest::kNone},
      {{"-v"}, UsageRequest::kNone},
      {{"/?"}, UsageRequest::kNone},
      {{"/h"}, UsageRequest::kNone},
      {{"-help"}, UsageRequest::kNone},
      {{"--h"}, UsageRequest::kNone},
      {{"--helpme"}, UsageRequest::kNone},
      {{"--help "}, UsageRequest::kNone},
      {{"help"}, UsageRequest::kNone},
      {{"--vers"}, UsageRequest::kNone},
      {{"-?"}, UsageRequest::kNone},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv{"KW_TALLY"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    std::string shown;
    for (const char* a : c.args) shown += std::string(" [") + a + "]";
    EXPECT_EQ(FindUsageRequest(static_cast<int>(argv.size()), argv.data()), c.request) << shown;
  }
}

TEST(UsageE2e, HelpAndVersionWriteOnlyToStandardOutputAndTouchNoFile) {
  const std::vector<std::vector<std::string>> helpRequests = {
      {"--help"}, {"-h"}, {"-H"}, {"--HELP"}, {"FILES.LOG", "--Help"}, {"-h", "--version"}};
  const std::vector<std::vector<std::string>> versionRequests = {
      {"--version"}, {"--VERSION"}, {"--version", "-h"}};
  for (const Program& program : kPrograms) {
    for (bool help : {true, false}) {
      for (const std::vector<std::string>& args : help ? helpRequests : versionRequests) {
        std::string shown = program.name;
        for (const std::string& a : args) shown += " " + a;
        SCOPED_TRACE(shown);
        TempDir dir;
        WriteBoard(dir);
        std::map<std::string, std::string> before = Snapshot(dir.path());
        RunResult run = RunProgram(program.path, args, dir.path());
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.errors, "");
        EXPECT_EQ(Snapshot(dir.path()), before);
        ExpectPlainText(run.output);
        if (help) {
          EXPECT_EQ(run.output.rfind(std::string("Usage: ") + program.name, 0), 0u) << run.output;
          EXPECT_NE(run.output.find(program.manual), std::string::npos) << run.output;
          EXPECT_NE(run.output.find("Exit:"), std::string::npos) << run.output;
          EXPECT_LE(std::count(run.output.begin(), run.output.end(), '\n'), program.helpLines) << run.output;
        } else {
          EXPECT_EQ(run.output, std::string(program.name) + " " + program.screenVersion + " (Kelpwood board tools) " +
                                 kPackageVersion + "\n" + kCopyrightLine + "\n" + kLicenceLine + "\n" +
                                 kLicenceWhereLine + "\n");
          EXPECT_NE(run.output.find("Licence: MIT"), std::string::npos);
        }
      }
    }
  }
}

TEST(UsageText, TheScreenVersionIsWrittenAsTheOutputCanShowIt) {
  struct Case {
    bool terminal;
    const char* codeset;
    const char* bytes;
  };
  const Case cases[] = {
      {false, "ANSI_X3.4-1968", "0\xC3\x9F" "03"},  // a file or a pipe: UTF-8 whatever the locale
      {true, "UTF-8", "0\xC3\x9F" "03"},
      {true, "ISO-8859-1", "0\xDF" "03"},
      {true, "ISO-8859-15", "0\xDF" "03"},
      {true, "ANSI_X3.4-1968", "0?03"},
      {true, "KOI8-R", "0?03"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TextForOutput("0\xE1" "03", c.terminal, c.codeset), c.bytes) << c.codeset << " " << c.terminal;
  }
  // The signs where ISO 8859-15 differs from ISO 8859-1: code page 865's
  // 0xAC, 1/4, is 0xBC in one and the OE ligature in the other.
  EXPECT_EQ(TextForOutput("\xAC", true, "ISO-8859-1"), "\xBC");
  EXPECT_EQ(TextForOutput("\xAC", true, "ISO-8859-15"), "?");
  EXPECT_EQ(TextForOutput("line\n", true, "ANSI_X3.4-1968"), "line\n");
}

// The screen versions in --version are those the screens show: KW_TALLY's
// banner through a pipe, KW_VIEW's menu in a terminal, where the beta shows
// as "ß" under a UTF-8 locale and as "?" under the C locale.
TEST(UsageE2e, VersionShowsTheVersionOnTheProgramsOwnScreen) {
  TempDir board;
  CopySampleBoard(board);
  RunResult tally = RunProgram(KW_TALLY_PATH, {}, board.path());
  ASSERT_EQ(tally.exitCode, 0) << tally.output;
  EXPECT_NE(tally.output.find("Kelpwood FileCensus  ver. 0ß03"), std::string::npos) << tally.output;
  EXPECT_EQ(RunProgram(KW_TALLY_PATH, {"--version"}, board.path()).output.rfind("KW_TALLY 0ß03 (", 0), 0u);

  KW_REQUIRE_TOOL(TmuxSession::Available(), "tmux");
  TmuxSession tmux;
  ASSERT_TRUE(tmux.Start("'" KW_VIEW_PATH "'", board.path())) << tmux.error();
  ASSERT_TRUE(tmux.WaitForText("KW_VIEW Version 0ß04")) << tmux.lastScreen().Dump();
  ASSERT_TRUE(tmux.SendKeys({"Escape"}));
  ASSERT_EQ(tmux.WaitForExit(), 0);
  for (const char* locale : {"C.UTF-8", "C"}) {
    TmuxSession versions;
    ASSERT_TRUE(versions.Start(std::string("LC_ALL=") + locale + " '" KW_TALLY_PATH "' --version; LC_ALL=" + locale +
                                   " '" KW_VIEW_PATH "' --version",
                               board.path()))
        << versions.error();
    ASSERT_EQ(versions.WaitForExit(), 0) << locale;
    ScreenImage screen = versions.Screen();
    std::string beta = std::string(locale) == "C" ? "?" : "ß";
    EXPECT_EQ(screen.Row(1).rfind("KW_TALLY 0" + beta + "03 (Kelpwood board tools) ", 0), 0u) << screen.Dump();
    EXPECT_EQ(screen.Row(5).rfind("KW_VIEW 0" + beta + "04 (Kelpwood board tools) ", 0), 0u) << screen.Dump();
  }
}

TEST(UsageE2e, ATextThatCannotBeWrittenEndsWithExitCode1) {
  KW_REQUIRE_TOOL(access("/dev/full", W_OK) == 0, "/dev/full");
  for (const Program& program : kPrograms) {
    for (const char* word : {"--help", "--version"}) {
      TempDir dir;
      Launch launch;
      launch.program = program.path;
      launch.args = {word};
      launch.directory = dir.path();
      launch.outputFile = "/dev/full";
      RunResult run = RunProgramWith(launch);
      EXPECT_EQ(run.exitCode, 1) << program.name << " " << word;
      EXPECT_EQ(run.errors, std::string(program.name) + ": could not write to standard output\n");
    }
  }
}

TEST(UsageE2e, EveryOtherArgumentKeepsItsDosMeaningInKwTally) {
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    const char* shows;
  };
  const Case cases[] = {
      {{"/?"}, 0, "KW_TALLY.EXE  SyntaxInfo"},
      {{"FILES.LOG", "/h?"}, 0, "KW_TALLY.EXE  SyntaxInfo"},
      {{"-V"}, 1, "File -V not found !"},
      {{"-v"}, 1, "File -V not found !"},
      {{"-help"}, 1, "File -HELP not found !"},
      // A word of two dashes is an option now: one that does not exist is
      // named on standard error.
      {{"--helpme"}, 1, "KW_TALLY: --helpme: no such option"},
      {{"--vers"}, 1, "KW_TALLY: --vers: no such option"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteBoard(dir);
    RunResult run = RunProgram(KW_TALLY_PATH, c.args, dir.path());
    EXPECT_EQ(run.exitCode, c.exitCode) << c.args[0];
    EXPECT_NE((run.output + run.errors).find(c.shows), std::string::npos) << run.output << run.errors;
    EXPECT_EQ(run.output.find("Usage:"), std::string::npos) << run.output;
  }
}

TEST(UsageE2e, EveryOtherArgumentIsIgnoredByKwView) {
  // Without the reports the viewer refuses with exit code 1, whatever else
  // is on its command line.
  for (const char* word : {"/?", "-V", "-v", "--helpme", "help"}) {
    TempDir dir;
    RunResult run = RunProgram(KW_VIEW_PATH, {word}, dir.path());
    EXPECT_EQ(run.exitCode, 1) << word;
    EXPECT_EQ(run.output.find("Usage:"), std::string::npos) << run.output;
  }
}

TEST(UsageE2e, OnATerminalTheScreenStaysAsItWas) {
  KW_REQUIRE_TOOL(TmuxSession::Available(), "tmux");
  // What stood on the screen before stays, the text follows it, and no
  // escape sequence (clearing, colours, cursor moves) reaches the terminal.
  struct Case {
    std::string command;
    int row;
    const char* shows;
  };
  const Case cases[] = {
      {"printf 'kept on the screen\\n'; '" KW_TALLY_PATH "' --version; '" KW_VIEW_PATH "' --help", 1,
       "kept on the screen"},
      {"printf 'kept on the screen\\n'; '" KW_TALLY_PATH "' --version; '" KW_VIEW_PATH "' --help", 6,
       "Usage: KW_VIEW [-C DIR]"},
      // KW_VIEW's whole usage text fits on the screen, from its first row;
      // KW_TALLY's, longer than the screen, scrolls up to end on the row
      // above the cursor.
      {"'" KW_VIEW_PATH "' --HELP", 1, "Usage: KW_VIEW [-C DIR]"},
      {"'" KW_TALLY_PATH "' --HELP", 24, "Manual:  man kw_tally; KW_VIEW shows the reports (man kw_view)"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    TmuxSession tmux;
    ASSERT_TRUE(tmux.Start(c.command, dir.path())) << tmux.error();
    ASSERT_EQ(tmux.WaitForExit(), 0) << c.command;
    ScreenImage screen = tmux.Screen();
    EXPECT_EQ(screen.Row(c.row), c.shows) << screen.Dump();
    EXPECT_EQ(tmux.Output().find('\033'), std::string::npos) << "an escape sequence reached the terminal";
  }
}

}  // namespace
