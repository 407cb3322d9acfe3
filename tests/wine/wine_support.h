// The Windows programs under wine beside the Linux ones: where the Windows
// build is (KW_WINDOWS_BIN, KW_WINE_PREFIX, set by make windows-test), runs
// of the Windows build with their output captured as the Linux build's are,
// safe from several threads at once, and board names as each build's disk
// holds them.
#ifndef KW_TESTS_WINE_WINE_SUPPORT_H_
#define KW_TESTS_WINE_WINE_SUPPORT_H_

#include <string>
#include <vector>

#include "tests/support/test_support.h"
#include "tests/support/tmux_session.h"

namespace wine_support {

// The folder of KW_TALLY.EXE and KW_VIEW.EXE and the wine prefix; a test
// fails (never skips) when they are not given or wine is missing.
struct WindowsBuild {
  std::string bin;
  std::string prefix;
  std::string runner;  // tests/windows/wine_run.sh
  std::string Program(const std::string& exe) const { return bin + "/" + exe; }
  // The shell command line that runs the Windows program under wine in a
  // terminal.
  std::string Command(const std::string& exe) const;
};

// Empty members and a test failure when the environment lacks them.
WindowsBuild FindWindowsBuild();

// Runs the Windows program under wine in the directory, as RunProgram runs
// a Linux one (the tests' one launcher, whose descriptors leak into no other
// run started meanwhile on another thread).
RunResult RunUnderWine(const WindowsBuild& build, const std::string& exe, const std::vector<std::string>& args,
                       const std::string& directory);

// A name of code-page-865 bytes as the Linux build keeps it (the bytes
// themselves) and as the Windows build under wine does (its Unicode name,
// which wine stores as UTF-8).
std::string LinuxName(const std::string& cp865);
std::string WindowsName(const std::string& cp865);
// An argument's bytes as each build is given them: the Linux build takes the
// bytes, wine the UTF-8 text that it turns into the UTF-16 command line.
std::string LinuxArgument(const std::string& cp865);
std::string WindowsArgument(const std::string& cp865);

// Empty when the two terminals show the same screen: every glyph, the colour
// of every non-blank cell (blank cells lose theirs in a capture) and the
// cursor; else the first difference. The background is not compared: the
// Linux build never sets one, the Windows build keeps the console's. Wine
// draws the console's first colours (light grey on black) as the terminal's
// own, so a cell in colour 7 on Linux may show no colour under wine.
std::string ScreenDifference(TmuxSession& windows, TmuxSession& linux);

}  // namespace wine_support

#endif  // KW_TESTS_WINE_WINE_SUPPORT_H_
