// The SIGINT flag behind Ctrl-Break.
#include "console/break_signal.h"

#include <signal.h>

#include <cstring>

namespace {

volatile sig_atomic_t break_requested = 0;

void NoteBreak(int) { break_requested = 1; }

}  // namespace

void InstallBreakSignal() {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = NoteBreak;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a key wait in poll() returns at once to notice it.
  sigaction(SIGINT, &action, nullptr);
}

bool TakeBreakRequest() {
  if (!break_requested) return false;
  break_requested = 0;
  return true;
}
