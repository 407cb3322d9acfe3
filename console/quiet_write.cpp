// Output that is never tested: screen writes cannot fail a run.
#include "console/quiet_write.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

namespace {

int goneFd = -1;

// A non-blocking descriptor (shared with another program) that is full: wait
// a while for room, then give up rather than hang.
bool WaitForRoom(int fd) {
  struct pollfd p = {fd, POLLOUT, 0};
  return poll(&p, 1, 1000) > 0 && (p.revents & POLLOUT);
}

}  // namespace

void IgnoreBrokenPipes() {
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
}

void QuietWrite(int fd, std::string_view bytes) {
  if (fd == goneFd) return;
  const char* data = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = write(fd, data, left);
    if (n > 0) {
      data += n;
      left -= static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && WaitForRoom(fd)) {
      continue;
    } else {
      goneFd = fd;
      return;
    }
  }
}
