// Standard output and error on POSIX: write(2), and the locale's character
// set for a terminal.
#include <langinfo.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <string>

#include "common/inert_text.h"
#include "common/unix_usage.h"
#include "platform/standard_output.h"

namespace {

bool WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t written = write(fd, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    text.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

}  // namespace

bool WriteStandardOutput(std::string_view cp865Text) {
  bool terminal = isatty(STDOUT_FILENO) != 0;
  // Nothing has set a locale yet: the environment's is asked for its
  // character set, and the program goes on in "C" as before.
  std::string codeset;
  if (terminal && setlocale(LC_CTYPE, "") != nullptr) codeset = nl_langinfo(CODESET);
  setlocale(LC_CTYPE, "C");
  return WriteAll(STDOUT_FILENO, TextForOutput(cp865Text, terminal, codeset));
}

bool WriteStandardErrorLine(std::string_view hostText) {
  return WriteAll(STDERR_FILENO, InertUtf8Text(hostText) + "\n");
}
