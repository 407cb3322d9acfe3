// The command line as DOS gives it, made from argv: the shell has split the
// words already, so the raw tail is put together from them.
#include "platform/command_line.h"

#include <vector>

namespace {

constexpr size_t kMaxCommandTail = 127;
std::vector<std::string> arguments;

}  // namespace

void SetCommandLine(int argc, char** argv) {
  arguments.clear();
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
}

std::vector<std::string> Arguments() { return arguments; }

void ReplaceArguments(const std::vector<std::string>& left) { arguments = left; }

int ArgumentCount() { return static_cast<int>(arguments.size()); }

std::string Argument(int n) {
  if (n < 1 || n > ArgumentCount()) return {};
  return arguments[static_cast<size_t>(n - 1)];
}

std::string RawCommandTail() {
  std::string tail;
  for (const std::string& argument : arguments) {
    tail += ' ';
    tail += argument;
    if (tail.size() >= kMaxCommandTail) break;
  }
  if (tail.size() > kMaxCommandTail) tail.resize(kMaxCommandTail);
  return tail;
}
