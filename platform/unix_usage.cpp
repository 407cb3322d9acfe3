// The --help and --version answers, written straight to standard output
// (standard error for a failure) without going through the console, which
// is never started for them.
#include "platform/unix_usage.h"

#include <unistd.h>

#include <cerrno>
#include <string>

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

}  // namespace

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

std::string VersionText(std::string_view programName) {
  std::string text(programName);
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
  std::string text =
      request == UsageRequest::kHelp ? std::string(texts.help) : VersionText(texts.programName);
  if (WriteAll(STDOUT_FILENO, text)) ExitProgram(0);
  // Said on standard error, so that a cut text is not taken for the whole;
  // when that fails too, the exit code is all that is left to tell it.
  std::string complaint(texts.programName);
  complaint += ": could not write to standard output\n";
  IgnoreResult(WriteAll(STDERR_FILENO, complaint));
  ExitProgram(1);
}
