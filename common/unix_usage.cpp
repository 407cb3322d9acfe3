// The --help and --version answers, written straight to standard output
// (standard error for a failure) without going through the console, which
// is never started for them (platform/standard_output.h). The texts are
// ASCII but for the screen version's beta, which is written as the output
// can show it.
#include "common/unix_usage.h"

#include <string>

#include "common/cp865_unicode.h"
#include "common/package_version.h"
#include "common/phase_status.h"
#include "common/program_exit.h"
#include "platform/standard_output.h"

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
  if (WriteStandardOutput(text)) ExitProgram(0);
  // Said on standard error, so that a cut text is not taken for the whole;
  // when that fails too, the exit code is all that is left to tell it.
  std::string complaint(texts.programName);
  complaint += ": could not write to standard output";
  IgnoreResult(WriteStandardErrorLine(complaint));
  ExitProgram(1);
}
