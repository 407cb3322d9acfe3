// The Microsoft C runtime's split of a command line; see crt_command_line.h.
#include "common/crt_command_line.h"

#include <utility>

namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// Where the program name ends: at the first blank outside quotes.
size_t ProgramNameEnd(std::u16string_view line) {
  bool quoted = false;
  size_t at = 0;
  for (; at < line.size() && (quoted || !IsBlank(line[at])); ++at) {
    if (line[at] == u'"') quoted = !quoted;
  }
  return at;
}

}  // namespace

CrtCommandLine SplitCrtCommandLine(std::u16string_view line) {
  CrtCommandLine split;
  size_t at = ProgramNameEnd(line);
  split.tail = std::u16string(line.substr(at));
  for (;;) {
    while (at < line.size() && IsBlank(line[at])) ++at;
    if (at >= line.size()) break;
    std::u16string argument;
    bool quoted = false;
    while (at < line.size() && (quoted || !IsBlank(line[at]))) {
      char16_t c = line[at];
      if (c == u'\\') {
        size_t backslashes = 0;
        while (at < line.size() && line[at] == u'\\') {
          ++backslashes;
          ++at;
        }
        if (at < line.size() && line[at] == u'"') {
          argument.append(backslashes / 2, u'\\');
          if (backslashes % 2 == 1) {
            argument.push_back(u'"');
            ++at;
          }
          // With an even count the quote is read next, as a quote.
        } else {
          argument.append(backslashes, u'\\');
        }
        continue;
      }
      if (c == u'"') {
        if (quoted && at + 1 < line.size() && line[at + 1] == u'"') {
          argument.push_back(u'"');
          at += 2;
          continue;
        }
        quoted = !quoted;
        ++at;
        continue;
      }
      argument.push_back(c);
      ++at;
    }
    split.arguments.push_back(std::move(argument));
  }
  return split;
}
