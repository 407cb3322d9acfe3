// --help, -h and --version: the words a Unix user tries first on any
// program. They are read before anything else, so answering them touches no
// file and not the terminal: the text goes to standard output as plain text,
// and the program ends. Every other argument is left as it was.
#ifndef KW_COMMON_UNIX_USAGE_H_
#define KW_COMMON_UNIX_USAGE_H_

#include <string>
#include <string_view>

enum class UsageRequest { kNone, kHelp, kVersion };

// The first argument that is exactly "--help", "-h" or "--version", in any
// letter case; kNone when there is none.
[[nodiscard]] UsageRequest FindUsageRequest(int argc, const char* const* argv);

// What one program prints: its name, as the version line starts with it,
// the version its own screen shows (code page 865: "0\xE1" "03", a beta, is
// "0ß03"), and its usage text, ASCII lines ended by LF.
struct UsageTexts {
  std::string_view programName;
  std::string_view screenVersion;
  std::string_view help;
};

// The version text, in code page 865: the program's name and screen
// version, the package and its version, the copyright line and the licence
// with where its text is.
[[nodiscard]] std::string VersionText(const UsageTexts& texts);

// A code-page-865 text as standard output can show it: UTF-8 for a file, a
// pipe or a terminal of a UTF-8 locale; for a terminal of another locale
// (codeset as nl_langinfo(CODESET) names it) the letters that ISO 8859-1
// or -15 holds in that set and "?" for any other.
[[nodiscard]] std::string TextForOutput(std::string_view cp865Text, bool terminal, std::string_view codeset);

// When the command line holds a usage request, writes its text to standard
// output and ends the program with exit code 0, or, when the text could not
// all be written (standard output on a full disk, say), with one line on
// standard error and exit code 1. Returns only when there is no request.
void AnswerUsageRequest(int argc, char** argv, const UsageTexts& texts);

#endif  // KW_COMMON_UNIX_USAGE_H_
