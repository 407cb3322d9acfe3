// The console's signals on Windows; see console_signals.h. Ctrl-C and
// Ctrl-Break reach a console control handler on a thread of its own, which
// only notes them and sets an event that ends a key wait early.
#include "console/console_signals.h"

#include <windows.h>

#include "common/program_exit.h"

namespace {

volatile LONG breakRequested = 0;
volatile LONG resized = 0;
HANDLE wakeEvent = nullptr;

// Closing the console window, logging off or shutting down ends the process
// once this returns: the files a run must not leave go first (the console
// goes with the window).
BOOL WINAPI OnConsoleControl(DWORD type) {
  if (type == CTRL_C_EVENT || type == CTRL_BREAK_EVENT) {
    InterlockedExchange(&breakRequested, 1);
    if (wakeEvent != nullptr) SetEvent(wakeEvent);
    return TRUE;
  }
  RemoveDoomedFiles();
  return FALSE;
}

}  // namespace

// A hangup is no Windows event.
void InstallConsoleSignals(HangupAction) {
  if (wakeEvent == nullptr) wakeEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

bool TakeBreakRequest() { return InterlockedExchange(&breakRequested, 0) != 0; }

bool BreakPending() { return breakRequested != 0; }

// The console echoes no key of its own.
bool BreakTyped() { return false; }

bool HungUp() { return false; }

bool TakeResumed() { return false; }

void NoteWindowResized() { InterlockedExchange(&resized, 1); }

bool TakeResized() { return InterlockedExchange(&resized, 0) != 0; }

void* SignalWakeEvent() { return wakeEvent; }
