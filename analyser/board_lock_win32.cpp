// The board directory's lock on Windows: a named kernel mutex whose name is
// made from the directory's full path as the system resolves it (drive
// letters of the same share, links and case all give one name). No file is
// made, the mutex is in the global namespace so that a scheduled task and
// the sysop's own run meet there, and the system gives it up when the run
// ends, however it ends (a waiting run then gets it as abandoned, which is
// just as good: the dead run's files are in no use).
#include "analyser/board_lock.h"

#include <windows.h>

#include <cstdint>
#include <string>

#include "console/console.h"

namespace {

// How long one wait lasts before Ctrl-Break is looked at again.
constexpr DWORD kWaitSliceMs = 100;

HANDLE held = nullptr;

// The directory's full path, resolved through links and mapped drives; the
// path as given when the system cannot resolve it.
std::wstring DirectoryPath() {
  HANDLE directory = CreateFileW(L".", 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  std::wstring path(32768, L'\0');
  DWORD length = 0;
  if (directory != INVALID_HANDLE_VALUE) {
    length = GetFinalPathNameByHandleW(directory, path.data(), static_cast<DWORD>(path.size()), FILE_NAME_NORMALIZED);
    CloseHandle(directory);
  }
  if (length == 0 || length >= path.size()) {
    length = GetFullPathNameW(L".", static_cast<DWORD>(path.size()), path.data(), nullptr);
    if (length == 0 || length >= path.size()) return {};
  }
  path.resize(length);
  CharUpperBuffW(path.data(), static_cast<DWORD>(path.size()));  // Windows' names know no case
  return path;
}

// A kernel object's name takes no backslash and has a length limit, so the
// path is hashed (FNV-1a, 64 bits).
std::wstring MutexName(const std::wstring& path) {
  uint64_t hash = 0xcbf29ce484222325ull;
  for (wchar_t c : path) {
    hash ^= static_cast<uint16_t>(c);
    hash *= 0x100000001b3ull;
  }
  wchar_t digits[17];
  for (int i = 15; i >= 0; --i) {
    digits[i] = L"0123456789ABCDEF"[hash & 0xF];
    hash >>= 4;
  }
  digits[16] = L'\0';
  return std::wstring(L"Global\\KW_TALLY-") + digits;
}

}  // namespace

bool LockBoardDirectory() {
  if (held != nullptr) return true;
  std::wstring path = DirectoryPath();
  if (path.empty()) return false;
  HANDLE mutex = CreateMutexW(nullptr, FALSE, MutexName(path).c_str());
  if (mutex == nullptr) return false;
  WriteText({});  // a Ctrl-Break that came before the wait ends the run now
  for (;;) {
    DWORD waited = WaitForSingleObject(mutex, kWaitSliceMs);
    if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) break;
    if (waited != WAIT_TIMEOUT) {
      CloseHandle(mutex);
      return false;
    }
    // Ctrl-Break while waiting ends the run, as at any screen write.
    WriteText({});
  }
  held = mutex;  // kept until the program ends
  return true;
}
