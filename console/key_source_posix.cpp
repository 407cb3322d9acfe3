// The keyboard's bytes on a POSIX system: poll() on standard input and on the
// signals' wake pipe, then read(), the bytes handed to the decoder.
#include "console/key_source.h"

#include <errno.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "console/console_signals.h"
#include "console/terminal.h"

namespace {

constexpr int kKeyboardFd = STDIN_FILENO;
// How often a program continued in the background looks whether it is in
// the foreground again.
constexpr int kForegroundLookMs = 100;

}  // namespace

KeyRead ReadKeys(int timeoutMs, KeyDecoder* decoder) {
  bool lookForForeground = timeoutMs == kWaitForever && AwaitingForeground();
  int wakeFd = SignalWakeFd();
  struct pollfd p[2] = {{kKeyboardFd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
  int ready = poll(p, wakeFd >= 0 ? 2 : 1, lookForForeground ? kForegroundLookMs : timeoutMs);
  if (ready < 0) return errno == EINTR ? KeyRead::kInterrupted : KeyRead::kEnded;
  if (ready == 0) return lookForForeground ? KeyRead::kInterrupted : KeyRead::kNothing;
  if (wakeFd >= 0 && (p[1].revents & POLLIN)) {
    DrainSignalWakeFd();
    return KeyRead::kInterrupted;
  }
  if (p[0].revents & POLLNVAL) return KeyRead::kEnded;
  char buffer[256];
  ssize_t n = read(kKeyboardFd, buffer, sizeof buffer);
  if (n > 0) {
    decoder->Feed(std::string_view(buffer, static_cast<size_t>(n)));
    return KeyRead::kRead;
  }
  if (n < 0 && errno == EINTR) return KeyRead::kInterrupted;
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return KeyRead::kNothing;
  return KeyRead::kEnded;  // 0: end of file; EIO: the terminal hung up
}

void DiscardTypedKeys() {
  if (isatty(kKeyboardFd)) tcflush(kKeyboardFd, TCIFLUSH);
}
