// Runs of the Linux and the Windows programs for the tests under wine.
#include "tests/wine/wine_support.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "common/cp865_unicode.h"
#include "common/inert_text.h"
#include "console/cp865_glyphs.h"

namespace wine_support {

namespace {

// An unset variable and an empty one both come back as "", so FindWindowsBuild needs only one test
// for either.
std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? "" : value;
}

// The cast keeps bytes from 0x80 up from turning negative where char is signed.
std::string Utf8(const std::string& cp865) {
  std::string text;
  for (char c : cp865) AppendUtf8(Cp865ToUnicode(static_cast<unsigned char>(c)), &text);
  return text;
}

// One word for a POSIX shell: nothing is special inside single quotes, so an inner quote has to
// close them, stand escaped and open them again; it's becomes 'it'\''s'.
std::string Quoted(const std::string& word) {
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// UTF-8 text of code-page-865 characters as the bytes of code page 865;
// anything else a "?".
std::string Cp865Of(const std::string& utf8) {
  std::string bytes;
  for (size_t at = 0; at < utf8.size();) {
    unsigned char lead = static_cast<unsigned char>(utf8[at]);
    // The lead byte gives the character's length, one to three bytes, which reaches U+FFFF. It is
    // never zero, so the loop always moves on.
    size_t length = lead < 0x80 ? 1 : lead >= 0xE0 ? 3 : 2;
    std::string character = utf8.substr(at, length);
    char byte = '?';
    // The reverse lookup tries every byte through Utf8, so both directions rest on the same table:
    // "Ø" is found at 0x9D. With no match the "?" stays.
    for (int b = 0; b < 256; ++b) {
      if (Utf8(std::string(1, static_cast<char>(b))) == character) byte = static_cast<char>(b);
    }
    bytes += byte;
    at += length;
  }
  return bytes;
}

// Whether the text is one of strerror's: the system's reason on Linux.
bool IsSystemReason(const std::string& text) {
  for (int error = 1; error < 200; ++error) {
    if (text == std::strerror(error)) return true;
  }
  return false;
}

// The text in the pattern's form: d a digit, s a sign, anything else itself.
bool InForm(const std::string& text, const std::string& pattern) {
  // Equal length keeps pattern[i] in range, and lets ParseStamp read at fixed positions once a
  // form has matched.
  if (text.size() != pattern.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    char p = pattern[i];
    char c = text[i];
    bool fits = p == 'd' ? c >= '0' && c <= '9' : p == 's' ? c == '+' || c == '-' : c == p;
    if (!fits) return false;
  }
  return true;
}

// std::stoi throws where there are no digits, so call this only on text that InForm has accepted.
int Number(const std::string& text, size_t at, size_t length) { return std::stoi(text.substr(at, length)); }

// Days since 1970-01-01 of a civil date.
long long Days(int year, int month, int day) {
  // Years are counted from March, which puts the leap day last; January and February belong to the
  // year before.
  year -= month <= 2;
  // Division rounds toward zero, so negative years are shifted first to round down.
  long long era = (year >= 0 ? year : year - 399) / 400;
  long long yearOfEra = year - era * 400;
  // With March as month 0, (153 * m + 2) / 5 gives the days before month m: 0 for March, 31 for
  // April.
  long long dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  long long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // An era of 400 years has 146097 days, and 719468 is the count from 0000-03-01 to 1970-01-01.
  // That date gives era 4, day of era 135080, and 584388 + 135080 - 719468 = 0.
  return era * 146097 + dayOfEra - 719468;
}

constexpr char kIsoForm[] = "dddd-dd-ddTdd:dd:ddsdd:dd";
constexpr char kAnalysedForm[] = "dd/dd/dd  dd:dd";

// The stamp's time in minutes (UTC for the JSON's, local for the page's)
// and its offset; false when it is in neither form.
bool ParseStamp(const std::string& stamp, long long* minutes, std::string* offset) {
  if (InForm(stamp, kIsoForm)) {
    // The offset is taken away to reach UTC: 12:00 at -03:30 is 720 + 210 = 930 minutes, 15:30.
    // The seconds are left out.
    int sign = stamp[19] == '-' ? -1 : 1;
    *minutes = Days(Number(stamp, 0, 4), Number(stamp, 5, 2), Number(stamp, 8, 2)) * 1440 + Number(stamp, 11, 2) * 60 +
               Number(stamp, 14, 2) - sign * (Number(stamp, 20, 2) * 60 + Number(stamp, 23, 2));
    *offset = stamp.substr(19);
    return true;
  }
  if (InForm(stamp, kAnalysedForm)) {
    *minutes = Days(2000 + Number(stamp, 6, 2), Number(stamp, 3, 2), Number(stamp, 0, 2)) * 1440 +
               Number(stamp, 10, 2) * 60 + Number(stamp, 13, 2);
    // This form carries no offset, so two such stamps compare equal in it.
    offset->clear();
    return true;
  }
  return false;
}

// The stamp after the marker, up to the end, replaced by <clock>.
void PutAside(const std::string& marker, char end, std::string* bytes, std::vector<std::string>* stamps) {
  // The marker itself stays in the text, so the search must go on from past its start or it would
  // find the same one for ever.
  for (size_t at = bytes->find(marker); at != std::string::npos; at = bytes->find(marker, at + 1)) {
    size_t from = at + marker.size();
    size_t to = bytes->find(end, from);
    // With no end character the text is left as it is and no stamp is recorded.
    if (to == std::string::npos) return;
    stamps->push_back(bytes->substr(from, to - from));
    bytes->replace(from, to - from, "<clock>");
  }
}

}  // namespace

// Wine leaves the terminal's Ctrl-C a signal to the whole process group
// (and turns it into the console's Ctrl-C event), so the shell around the
// program must outlive it to record the exit code: it traps the signal,
// which its children get back at its default.
std::string WindowsBuild::Command(const std::string& exe) const {
  // The words follow the same order as in RunUnderWine: runner, prefix, program. Each is quoted
  // because a path may hold spaces.
  return "trap : INT; " + Quoted(runner) + " " + Quoted(prefix) + " " + Quoted(Program(exe));
}

// ADD_FAILURE records the failure but does not stop the test, so the caller must check for an
// empty bin before running anything, as WineOutputs::SetUp does.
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

RunResult Run(const std::string& program, const std::vector<std::string>& args, const std::string& directory,
              const std::vector<std::string>& environment) {
  Launch launch;
  launch.program = program;
  launch.args = args;
  launch.directory = directory;
  launch.environment = environment;
  return RunProgramWith(launch);
}

RunResult RunUnderWine(const WindowsBuild& build, const std::string& exe, const std::vector<std::string>& args,
                       const std::string& directory, const std::vector<std::string>& environment) {
  // The runner script is what gets started; the Windows program's path is its second argument, and
  // the program's own arguments follow.
  std::vector<std::string> all = {build.prefix, build.Program(exe)};
  all.insert(all.end(), args.begin(), args.end());
  return Run(build.runner, all, directory, environment);
}

// Gives the first difference, row by row from the top, or an empty string when glyphs, colours and
// cursor agree.
std::string ScreenDifference(TmuxSession& windows, TmuxSession& linux) {
  ScreenImage a = windows.Screen();
  ScreenImage b = linux.Screen();
  for (int row = 1; row <= ScreenImage::kRows; ++row) {
    for (int column = 1; column <= ScreenImage::kColumns; ++column) {
      const ScreenCell& w = a.At(column, row);
      const ScreenCell& l = b.At(column, row);
      std::string where = "(" + std::to_string(column) + "," + std::to_string(row) + ")";
      if (w.glyph != l.glyph) return where + ": Windows \"" + w.glyph + "\", Linux \"" + l.glyph + "\"";
      // The terminal's default colour on the Windows side counts as colour 7 on the Linux side,
      // but not the other way round.
      bool sameColour = w.colour == l.colour || (w.colour == kTerminalColour && l.colour == 7);
      // A cell showing a space is compared by glyph alone.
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

// A last line without its ending is marked, so that it cannot pass for a finished one. Empty input
// gives no lines.
std::vector<std::string> ErrorLines(const std::string& errors, const std::string& lineEnd) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < errors.size();) {
    size_t end = errors.find(lineEnd, at);
    if (end == std::string::npos) {
      lines.push_back(errors.substr(at) + "<no line end>");
      break;
    }
    lines.push_back(errors.substr(at, end - at));
    at = end + lineEnd.size();
  }
  return lines;
}

std::string FailureLineDifference(const std::string& windowsErrors, const std::string& linuxErrors) {
  std::vector<std::string> windows = ErrorLines(windowsErrors, "\r\n");
  std::vector<std::string> linux = ErrorLines(linuxErrors, "\n");
  if (windows.size() != linux.size()) {
    return "Windows " + testing::PrintToString(windowsErrors) + ", Linux " + testing::PrintToString(linuxErrors);
  }
  for (size_t i = 0; i < linux.size(); ++i) {
    const std::string& expected = linux[i];
    // The Windows line is UTF-8 while the Linux build shows "?" for a letter such as Ø, so the
    // Windows text is brought to that form before the two are compared.
    std::string got = InertUtf8Text(Cp865Of(windows[i]));
    if (got == expected) continue;
    // The last ": " parts the reason from what failed: "KW_TALLY: FILES.LOG: " must be the same in
    // both, while "File not found" may stand against "No such file or directory".
    size_t cut = expected.rfind(": ");
    bool sameWhat = cut != std::string::npos && got.compare(0, cut + 2, expected, 0, cut + 2) == 0;
    std::string reason = sameWhat ? got.substr(cut + 2) : "";
    bool ownWords = !reason.empty() && reason.find_first_of("\r\n") == std::string::npos;
    // The wording may differ only where the Linux reason is strerror's; other lines must match
    // exactly. sameWhat is tested first because cut may be npos.
    if (!sameWhat || !ownWords || !IsSystemReason(expected.substr(cut + 2))) {
      return "Windows \"" + got + "\", Linux \"" + expected + "\"";
    }
  }
  return {};
}

// Stamps are appended in the order JSON, then page, and the vector is not cleared, so pass an
// empty one for each text.
std::string WithoutClock(const std::string& bytes, std::vector<std::string>* stamps) {
  std::string text = bytes;
  PutAside("\"generated\": \"", '"', &text, stamps);
  PutAside("System analyzed at ", '<', &text, stamps);
  return text;
}

std::string ClockDifference(const std::string& windowsStamp, const std::string& linuxStamp) {
  long long windowsMinutes = 0, linuxMinutes = 0;
  std::string windowsOffset, linuxOffset;
  std::string stamps = "Windows \"" + windowsStamp + "\", Linux \"" + linuxStamp + "\"";
  // The two forms have different lengths, 25 and 15, so equal sizes mean that both stamps are of
  // the same form.
  if (!ParseStamp(windowsStamp, &windowsMinutes, &windowsOffset) ||
      !ParseStamp(linuxStamp, &linuxMinutes, &linuxOffset) || windowsStamp.size() != linuxStamp.size()) {
    return "not a time: " + stamps;
  }
  if (windowsOffset != linuxOffset) return "another offset: " + stamps;
  // The builds run one after the other, so their clocks may differ by up to two minutes.
  if (windowsMinutes - linuxMinutes > 2 || linuxMinutes - windowsMinutes > 2) return "another time: " + stamps;
  return {};
}

// The tests write names and arguments once, in code page 865: Linux gets the bytes as they are,
// Windows the same characters in UTF-8, so "\x8FSEN" becomes "ÅSEN".
std::string LinuxName(const std::string& cp865) { return cp865; }
std::string WindowsName(const std::string& cp865) { return Utf8(cp865); }
std::string LinuxArgument(const std::string& cp865) { return cp865; }
std::string WindowsArgument(const std::string& cp865) { return Utf8(cp865); }

}  // namespace wine_support
