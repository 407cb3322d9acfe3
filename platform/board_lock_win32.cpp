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
#include "platform/file_names.h"

#include <windows.h>

#include "common/board_files.h"
#include "common/failure_cause.h"
#include "common/program_exit.h"
#include "platform/fault_injection.h"

namespace {

constexpr DWORD kPollMs = 50;
constexpr DWORD kLongWaitMs = 3000;
// A lock that is held, or whose file is on its way out with the run that
// held it, is waited for as long as it lasts. Only a refusal that nothing
// explains, one after another for five seconds, is the board's own (a
// directory this account may not write, a lock file it may not open).
constexpr int kMaxRefusals = 100;

HANDLE held = INVALID_HANDLE_VALUE;

// Closed, and so deleted, before the program ends: left to the end of the
// process, the close is the system's to make after the run has ended, so
// that whoever waited for the run could find the file still there.
void ReleaseLock() {
  if (held == INVALID_HANDLE_VALUE) return;
  CloseHandle(held);
  held = INVALID_HANDLE_VALUE;
}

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

// Why the lock file could not be had, from the error of its open.
enum class Refusal {
  kBusy,         // held by a run, or on its way out with the run that held it
  kCleared,      // a link under the name, now deleted: try again at once
  kUnexplained,  // nothing says why; a refusal that lasts is a failure
  kFailure       // a directory, a read-only file or a device in the way
};

Refusal WhyRefused(DWORD error) {
  DWORD attributes = GetFileAttributesW(LockName());
  switch (error) {
    case ERROR_SHARING_VIOLATION: return Refusal::kBusy;
    case ERROR_CANT_ACCESS_FILE:
      if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
          DeleteFileW(LockName())) {
        return Refusal::kCleared;
      }
      return Refusal::kFailure;
    case ERROR_ACCESS_DENIED:
      // A file whose deletion is pending (its holder closed it while another
      // program still looks at it) refuses even a look at its attributes.
      if (attributes == INVALID_FILE_ATTRIBUTES) {
        return GetLastError() == ERROR_ACCESS_DENIED ? Refusal::kBusy : Refusal::kUnexplained;
      }
      // A directory or a read-only file under the name is no lock anyone holds.
      if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) return Refusal::kFailure;
      return Refusal::kUnexplained;
    default: return Refusal::kFailure;
  }
}

// The lock could not be had: why, for the run to tell.
bool Refused(DWORD error) {
  SetLastError(error);
  NoteFailure(kLockName, LastFailureReason());
  return false;
}

}  // namespace

bool LockBoard(void (*onLongWait)()) {
  ForgetFailure();
  if (FaultOnPath(FaultKind::kLock, kLockName)) return Refused(ERROR_IO_DEVICE);
  if (held != INVALID_HANDLE_VALUE) return true;  // a run locks one board
  DWORD waitedMs = 0;
  bool told = false;
  int refusals = 0;  // unexplained ones, one after another
  for (;;) {
    CheckBreak();
    HANDLE file = OpenLockFile();
    if (file != INVALID_HANDLE_VALUE) {
      held = file;  // stays open until the run ends
      AddExitHook(ReleaseLock);
      return true;
    }
    DWORD error = GetLastError();
    switch (WhyRefused(error)) {
      case Refusal::kCleared: continue;
      case Refusal::kFailure: return Refused(error);
      case Refusal::kBusy: refusals = 0; break;  // a handover's refusals never add up
      case Refusal::kUnexplained:
        if (++refusals > kMaxRefusals) return Refused(error);
        break;
    }
    Sleep(kPollMs);
    waitedMs += kPollMs;
    if (!told && waitedMs >= kLongWaitMs) {
      told = true;
      onLongWait();
    }
  }
}
