// The command line on Windows: Windows passes it as one UTF-16 text, which
// is split as the C runtime splits it and turned into code page 865. The raw
// tail is the text after the program name as Windows passes it, cut at 127
// characters, as DOS kept it.
#include "platform/command_line.h"

#include <windows.h>

#include <string_view>
#include <vector>

#include "common/crt_command_line.h"
#include "platform/wide_text_win32.h"

namespace {

constexpr size_t kMaxCommandTail = 127;
std::vector<std::string> arguments;
std::string tail;

}  // namespace

// argv is not used: the C runtime made it in the ANSI code page, which
// loses the letters that code page 865 has and it has not.
void SetCommandLine(int, char**) {
  const wchar_t* line = GetCommandLineW();
  std::wstring_view wide(line == nullptr ? L"" : line);
  CrtCommandLine split = SplitCrtCommandLine(std::u16string(wide.begin(), wide.end()));
  arguments.clear();
  for (const std::u16string& argument : split.arguments) {
    arguments.push_back(NarrowText(std::wstring(argument.begin(), argument.end())));
  }
  tail = NarrowText(std::wstring(split.tail.begin(), split.tail.end()));
  if (tail.size() > kMaxCommandTail) tail.resize(kMaxCommandTail);
}

std::vector<std::string> Arguments() { return arguments; }

void ReplaceArguments(const std::vector<std::string>& left) {
  arguments = left;
  tail.clear();
  for (const std::string& argument : arguments) tail += " " + argument;
  if (tail.size() > kMaxCommandTail) tail.resize(kMaxCommandTail);
}

int ArgumentCount() { return static_cast<int>(arguments.size()); }

std::string Argument(int n) {
  if (n < 1 || n > ArgumentCount()) return {};
  return arguments[static_cast<size_t>(n - 1)];
}

std::string RawCommandTail() { return tail; }
