// Standard output and error on Windows: a console gets UTF-16; a file or a
// pipe UTF-8, as on Linux (the C runtime's text mode makes each LF a CR LF).
// Standard error takes text as standard output does: what the programs
// write there is code-page-865 text (a file's name, the option given, the
// system's reason), so a name shows with the letters the sysop typed on a
// console of any code page, and a log that takes both outputs (2>&1) holds
// one character set.
#include <windows.h>

#include <io.h>

#include <string>

#include "common/cp865_unicode.h"
#include "common/unix_usage.h"
#include "platform/standard_output.h"

namespace {

bool WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    int written = _write(fd, text.data(), static_cast<unsigned>(text.size()));
    if (written <= 0) return false;
    text.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

// The text to the standard handle, which is the C runtime's descriptor fd.
bool WriteText(DWORD standardHandle, int fd, std::string_view cp865Text) {
  HANDLE out = GetStdHandle(standardHandle);
  DWORD mode = 0;
  if (!GetConsoleMode(out, &mode)) return WriteAll(fd, TextForOutput(cp865Text, false, ""));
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

}  // namespace

bool WriteStandardOutput(std::string_view cp865Text) { return WriteText(STD_OUTPUT_HANDLE, 1, cp865Text); }

bool WriteStandardError(std::string_view cp865Text) { return WriteText(STD_ERROR_HANDLE, 2, cp865Text); }
