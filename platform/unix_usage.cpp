// The --help and --version answers, written straight to standard output
// (standard error for a failure) without going through the console, which
// is never started for them. The texts are ASCII but for the screen
// version's beta, which is written as the output can show it; a Windows
// console is given the text as UTF-16, right whatever its code page.
#include "platform/unix_usage.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <langinfo.h>
#endif
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <string>

#include "platform/cp865_unicode.h"
#include "platform/package_version.h"
#include "platform/phase_status.h"
#include "platform/program_exit.h"

namespace {

bool SameWordIgnoringCase(std::string_view word, std::string_view lowerCaseWord) {
  if (word.size() != lowerCaseWord.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    char c = word[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lowerCaseWord[i]) return false;
  }
  return true;
}

// All of the text, or false.
[[nodiscard]] bool WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t written = write(fd, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    text.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

// The character's byte in ISO 8859-1 or -15, and in ASCII for any other
// set; "?" where the set lacks it.
char LatinByte(char16_t c, std::string_view codeset) {
  if (c < 0x80) return static_cast<char>(c);
  bool latin9 = codeset == "ISO-8859-15";
  if (codeset != "ISO-8859-1" && !latin9) return '?';
  // The eight places where ISO 8859-15 has other signs than ISO 8859-1.
  constexpr std::u16string_view kLatin9Others = u"\u00A4\u00A6\u00A8\u00B4\u00B8\u00BC\u00BD\u00BE";
  if (c < 0xA0 || c > 0xFF || (latin9 && kLatin9Others.find(c) != std::u16string_view::npos)) return '?';
  return static_cast<char>(c);
}

#ifdef _WIN32
// A console gets UTF-16; a file or a pipe UTF-8, as on Linux (the C
// runtime's text mode makes each LF a CR LF).
[[nodiscard]] bool WriteText(std::string_view cp865Text) {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (!GetConsoleMode(out, &mode)) return WriteAll(STDOUT_FILENO, TextForOutput(cp865Text, false, ""));
  std::u16string wide = Cp865ToUtf16(cp865Text);
  const wchar_t* left = reinterpret_cast<const wchar_t*>(wide.data());
  DWORD count = static_cast<DWORD>(wide.size());
  while (count > 0) {
    DWORD written = 0;
    if (!WriteConsoleW(out, left, count, &written, nullptr) || written == 0) return false;
    left += written;
    count -= written;
  }
  return true;
}
#else
[[nodiscard]] bool WriteText(std::string_view cp865Text) {
  bool terminal = isatty(STDOUT_FILENO) != 0;
  // Nothing has set a locale yet: the environment's is asked for its
  // character set, and the program goes on in "C" as before.
  std::string codeset;
  if (terminal && setlocale(LC_CTYPE, "") != nullptr) codeset = nl_langinfo(CODESET);
  setlocale(LC_CTYPE, "C");
  return WriteAll(STDOUT_FILENO, TextForOutput(cp865Text, terminal, codeset));
}
#endif

}  // namespace

std::string TextForOutput(std::string_view cp865Text, bool terminal, std::string_view codeset) {
  std::string text;
  for (char letter : cp865Text) {
    char16_t c = Cp865ToUnicode(static_cast<unsigned char>(letter));
    if (!terminal || codeset == "UTF-8") {
      AppendUtf8(c, &text);
    } else {
      text += LatinByte(c, codeset);
    }
  }
  return text;
}

UsageRequest FindUsageRequest(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    std::string_view argument = argv[i];
    if (SameWordIgnoringCase(argument, "--help") || SameWordIgnoringCase(argument, "-h")) {
      return UsageRequest::kHelp;
    }
    if (SameWordIgnoringCase(argument, "--version")) return UsageRequest::kVersion;
  }
  return UsageRequest::kNone;
}

std::string VersionText(const UsageTexts& texts) {
  std::string text(texts.programName);
  text += ' ';
  text += texts.screenVersion;
  text += " (";
  text += kPackageTitle;
  text += ") ";
  text += kPackageVersion;
  text += '\n';
  text += kCopyrightLine;
  text += '\n';
  text += kLicenceLine;
  text += '\n';
  text += kLicenceWhereLine;
  text += '\n';
  return text;
}

void AnswerUsageRequest(int argc, char** argv, const UsageTexts& texts) {
  UsageRequest request = FindUsageRequest(argc, argv);
  if (request == UsageRequest::kNone) return;
  std::string text = request == UsageRequest::kHelp ? std::string(texts.help) : VersionText(texts);
  if (WriteText(text)) ExitProgram(0);
  // Said on standard error, so that a cut text is not taken for the whole;
  // when that fails too, the exit code is all that is left to tell it.
  std::string complaint(texts.programName);
  complaint += ": could not write to standard output\n";
  IgnoreResult(WriteAll(STDERR_FILENO, complaint));
  ExitProgram(1);
}
