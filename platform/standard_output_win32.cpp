// Standard output and error on Windows: a console gets UTF-16; a file or a
// pipe UTF-8, as on Linux (the C runtime's text mode makes each LF a CR LF).
#include <windows.h>

#include <io.h>

#include <string>

#include "common/cp865_unicode.h"
#include "common/inert_text.h"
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

// Code-page-865 text on a standard handle: UTF-16 on a console, right
// whatever its code page; UTF-8 to a file or a pipe, so that a log taking
// both outputs (2>&1) holds one character set and a name shows with the
// letters the sysop typed.
bool WriteCp865Text(DWORD handle, int fd, std::string_view cp865Text) {
  HANDLE out = GetStdHandle(handle);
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

bool WriteStandardOutput(std::string_view cp865Text) { return WriteCp865Text(STD_OUTPUT_HANDLE, 1, cp865Text); }

bool WriteStandardErrorLine(std::string_view hostText) {
  return WriteCp865Text(STD_ERROR_HANDLE, 2, InertCp865Text(hostText) + "\n");
}
