// The SIGINT flag behind Ctrl-Break.
#include "console/break_signal.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>

namespace {

volatile sig_atomic_t breakRequested = 0;
int wakePipe[2] = {-1, -1};

void NoteBreak(int) {
  int savedErrno = errno;
  breakRequested = 1;
  if (wakePipe[1] >= 0) {
    ssize_t ignored = write(wakePipe[1], "", 1);  // a full pipe wakes already
    (void)ignored;
  }
  errno = savedErrno;
}

}  // namespace

void InstallBreakSignal() {
  if (wakePipe[0] < 0 && pipe2(wakePipe, O_NONBLOCK | O_CLOEXEC) != 0) {
    wakePipe[0] = wakePipe[1] = -1;
  }
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = NoteBreak;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a key wait in poll() returns at once to notice it.
  sigaction(SIGINT, &action, nullptr);
}

bool TakeBreakRequest() {
  if (!breakRequested) return false;
  breakRequested = 0;
  return true;
}

int BreakWakeFd() { return wakePipe[0]; }

void DrainBreakWakeFd() {
  char buffer[64];
  while (wakePipe[0] >= 0 && read(wakePipe[0], buffer, sizeof buffer) > 0) {
  }
}
