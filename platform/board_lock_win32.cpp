// The board's lock on Windows: KW_TALLY.LCK opened with no sharing at all
// and to be deleted when closed. A second run's open fails with a sharing
// violation until the first run's handle goes, which the system closes
// however the run ends, deleting the file with it: no file is left behind,
// and a run that died holds nothing. Only the accounts that may write the
// board can make the file, so only they can make a run wait; a name that
// anyone could take (a named kernel object) would let any account on the
// machine stop every run. A symbolic link under the name is deleted, never
// opened.
#include "platform/board_lock.h"

#include <windows.h>

#include "platform/board_files.h"
#include "platform/fault_injection.h"
#include "platform/program_exit.h"

namespace {

constexpr DWORD kPollMs = 50;
constexpr DWORD kLongWaitMs = 3000;
// A file being deleted by the run before refuses opens for a moment; a
// refusal that lasts is the board's own (a directory we may not write).
constexpr int kMaxRefusals = 100;

HANDLE held = INVALID_HANDLE_VALUE;

const wchar_t* LockName() {
  static wchar_t name[sizeof kLockName];
  for (size_t i = 0; i < sizeof kLockName; ++i) name[i] = static_cast<wchar_t>(kLockName[i]);  // ASCII
  return name;
}

// The lock file, opened without following a link; a link, a directory or
// anything but a disk file under the name fails the open. A read-only file
// is left alone (opened, it would be deleted on close), as the layer
// honours the attribute itself for an administrator too.
HANDLE OpenLockFile() {
  DWORD attributes = GetFileAttributesW(LockName());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  HANDLE file = CreateFileW(LockName(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return file;
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info) &&
      (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0) {
    return file;
  }
  CloseHandle(file);
  SetLastError(ERROR_CANT_ACCESS_FILE);
  return INVALID_HANDLE_VALUE;
}

}  // namespace

bool LockBoard(void (*onLongWait)()) {
  if (FaultOnPath(FaultKind::kLock, kLockName)) return false;
  if (held != INVALID_HANDLE_VALUE) return true;  // a run locks one board
  DWORD waitedMs = 0;
  bool told = false;
  int refusals = 0;
  for (;;) {
    CheckBreak();
    HANDLE file = OpenLockFile();
    if (file != INVALID_HANDLE_VALUE) {
      held = file;  // stays open until the run ends
      return true;
    }
    DWORD error = GetLastError();
    if (error == ERROR_CANT_ACCESS_FILE) {
      DWORD attributes = GetFileAttributesW(LockName());
      if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0 ||
          !DeleteFileW(LockName())) {
        return false;  // a directory or a device in the way
      }
      continue;
    }
    if (error == ERROR_ACCESS_DENIED) {
      // A directory or a read-only file under the name is no lock anyone
      // holds; only a file on its way out is waited for.
      DWORD attributes = GetFileAttributesW(LockName());
      if (attributes != INVALID_FILE_ATTRIBUTES &&
          (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) {
        return false;
      }
      if (++refusals > kMaxRefusals) return false;
    }
    if (error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED) return false;
    Sleep(kPollMs);
    waitedMs += kPollMs;
    if (!told && waitedMs >= kLongWaitMs) {
      told = true;
      onLongWait();
    }
  }
}
