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

// Runs the program in the directory as RunProgram does, with the
// environment settings ("TZ=...") in place of the test's own.
RunResult Run(const std::string& program, const std::vector<std::string>& args, const std::string& directory,
              const std::vector<std::string>& environment = {});
// Runs the Windows program under wine in the directory, as Run runs a Linux
// one (the tests' one launcher, whose descriptors leak into no other run
// started meanwhile on another thread).
RunResult RunUnderWine(const WindowsBuild& build, const std::string& exe, const std::vector<std::string>& args,
                       const std::string& directory, const std::vector<std::string>& environment = {});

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

// Empty when the two runs' standard error says the same: as many lines
// (CR LF ended on Windows, LF on Linux), each the same text, or
// "PROGRAM: WHAT: REASON" with the same program and what (the file, the
// option) where Linux gives the system's reason (strerror's words), which
// Windows gives in its own; else the first difference. A Windows line is
// UTF-8 of the Unicode names; the Linux build tells a name's bytes that
// are no UTF-8 (its code-page-865 letters) as "?", and so does the
// comparison with the Windows line's letters.
std::string FailureLineDifference(const std::string& windowsErrors, const std::string& linuxErrors);
// The lines of a standard error, without their ends.
std::vector<std::string> ErrorLines(const std::string& errors, const std::string& lineEnd);

// A file's bytes with the analysis time that each run takes from the clock
// put aside: the JSON's "generated" value and the web page's "System analyzed
// at" stamp become <clock>, their texts appended to stamps.
std::string WithoutClock(const std::string& bytes, std::vector<std::string>* stamps);
// Empty when the Windows stamp is in the same form as the Linux one, with
// the same offset from UTC (the JSON's), and within two minutes of it.
std::string ClockDifference(const std::string& windowsStamp, const std::string& linuxStamp);

}  // namespace wine_support

#endif  // KW_TESTS_WINE_WINE_SUPPORT_H_
