// PauseMilliseconds on Windows.
#include <windows.h>

#include "platform/pause.h"

void PauseMilliseconds(int milliseconds) { Sleep(static_cast<DWORD>(milliseconds)); }
