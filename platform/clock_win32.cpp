// The clock on Windows.
#include <windows.h>

#include "platform/clock.h"

void PauseMilliseconds(int milliseconds) { Sleep(static_cast<DWORD>(milliseconds)); }

LocalDate Today() {
  SYSTEMTIME local;
  GetLocalTime(&local);
  return {local.wYear, local.wMonth, local.wDay};
}
