// The SIGINT flag behind Ctrl-Break.
#include "console/break_signal.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>

namespace {

volatile sig_atomic_t break_requested = 0;
int wake_pipe[2] = {-1, -1};

void NoteBreak(int) {
  int saved_errno = errno;
  break_requested = 1;
  if (wake_pipe[1] >= 0) {
    ssize_t ignored = write(wake_pipe[1], "", 1);  // a full pipe wakes already
    (void)ignored;
  }
  errno = saved_errno;
}

}  // namespace

void InstallBreakSignal() {
  if (wake_pipe[0] < 0 && pipe2(wake_pipe, O_NONBLOCK | O_CLOEXEC) != 0) {
    wake_pipe[0] = wake_pipe[1] = -1;
  }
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

int BreakWakeFd() { return wake_pipe[0]; }

void DrainBreakWakeFd() {
  char buffer[64];
  while (wake_pipe[0] >= 0 && read(wake_pipe[0], buffer, sizeof buffer) > 0) {
  }
}
