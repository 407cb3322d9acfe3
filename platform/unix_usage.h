// --help, -h and --version: the words a Unix user tries first on any
// program. They are read before anything else, so answering them touches no
// file and not the terminal: the text goes to standard output as plain
// ASCII, and the program ends. Every other argument is left as it was.
#ifndef KW_PLATFORM_UNIX_USAGE_H_
#define KW_PLATFORM_UNIX_USAGE_H_

#include <string>
#include <string_view>

enum class UsageRequest { kNone, kHelp, kVersion };

// The first argument that is exactly "--help", "-h" or "--version", in any
// letter case; kNone when there is none.
[[nodiscard]] UsageRequest FindUsageRequest(int argc, const char* const* argv);

// What one program prints: its name, as the version line starts with it,
// and its usage text, lines ended by LF.
struct UsageTexts {
  std::string_view programName;
  std::string_view help;
};

// The version text: the program's name, the package and its version, the
// copyright line and the licence with where its text is.
[[nodiscard]] std::string VersionText(std::string_view programName);

// When the command line holds a usage request, writes its text to standard
// output and ends the program with exit code 0, or, when the text could not
// all be written (standard output on a full disk, say), with one line on
// standard error and exit code 1. Returns only when there is no request.
void AnswerUsageRequest(int argc, char** argv, const UsageTexts& texts);

#endif  // KW_PLATFORM_UNIX_USAGE_H_
