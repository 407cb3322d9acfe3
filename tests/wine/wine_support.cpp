// Runs of the Linux and the Windows programs for the tests under wine.
#include "tests/wine/wine_support.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "common/cp865_unicode.h"
#include "console/cp865_glyphs.h"

namespace wine_support {

namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? "" : value;
}

std::string Utf8(const std::string& cp865) {
  std::string text;
  for (char c : cp865) AppendUtf8(Cp865ToUnicode(static_cast<unsigned char>(c)), &text);
  return text;
}

std::string Quoted(const std::string& word) {
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

// Wine leaves the terminal's Ctrl-C a signal to the whole process group
// (and turns it into the console's Ctrl-C event), so the shell around the
// program must outlive it to record the exit code: it traps the signal,
// which its children get back at its default.
std::string WindowsBuild::Command(const std::string& exe) const {
  return "trap : INT; " + Quoted(runner) + " " + Quoted(prefix) + " " + Quoted(Program(exe));
}

WindowsBuild FindWindowsBuild() {
  WindowsBuild build{Environment("KW_WINDOWS_BIN"), Environment("KW_WINE_PREFIX"),
                     std::string(KW_SOURCE_DIR) + "/tests/windows/wine_run.sh"};
  if (build.bin.empty() || build.prefix.empty()) {
    ADD_FAILURE() << "KW_WINDOWS_BIN and KW_WINE_PREFIX name the Windows build: run make windows-test";
    return {};
  }
  if (access(build.Program("KW_TALLY.EXE").c_str(), R_OK) != 0) {
    ADD_FAILURE() << "no " << build.Program("KW_TALLY.EXE") << ": run make windows";
    return {};
  }
  return build;
}

RunResult RunUnderWine(const WindowsBuild& build, const std::string& exe, const std::vector<std::string>& args,
                       const std::string& directory) {
  std::vector<std::string> all = {build.prefix, build.Program(exe)};
  all.insert(all.end(), args.begin(), args.end());
  return RunProgram(build.runner, all, directory);
}

std::string ScreenDifference(TmuxSession& windows, TmuxSession& linux) {
  ScreenImage a = windows.Screen();
  ScreenImage b = linux.Screen();
  for (int row = 1; row <= ScreenImage::kRows; ++row) {
    for (int column = 1; column <= ScreenImage::kColumns; ++column) {
      const ScreenCell& w = a.At(column, row);
      const ScreenCell& l = b.At(column, row);
      std::string where = "(" + std::to_string(column) + "," + std::to_string(row) + ")";
      if (w.glyph != l.glyph) return where + ": Windows \"" + w.glyph + "\", Linux \"" + l.glyph + "\"";
      bool sameColour = w.colour == l.colour || (w.colour == kTerminalColour && l.colour == 7);
      if (w.glyph != " " && !sameColour) {
        return where + ": Windows colour " + std::to_string(w.colour) + ", Linux " + std::to_string(l.colour);
      }
    }
  }
  int wc = 0, wr = 0, lc = 0, lr = 0;
  if (!windows.Cursor(&wc, &wr) || !linux.Cursor(&lc, &lr)) return "no cursor";
  if (wc != lc || wr != lr) {
    return "cursor: Windows (" + std::to_string(wc) + "," + std::to_string(wr) + "), Linux (" + std::to_string(lc) +
           "," + std::to_string(lr) + ")";
  }
  return {};
}

std::string LinuxName(const std::string& cp865) { return cp865; }
std::string WindowsName(const std::string& cp865) { return Utf8(cp865); }
std::string LinuxArgument(const std::string& cp865) { return cp865; }
std::string WindowsArgument(const std::string& cp865) { return Utf8(cp865); }

}  // namespace wine_support
