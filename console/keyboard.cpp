// Reading keys from a terminal or a pipe without hanging or spinning.
#include "console/keyboard.h"

#include <errno.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "console/break_signal.h"

namespace {

// Long enough for the rest of a sequence to arrive over a slow link, short
// enough that a lone Esc feels immediate.
constexpr int kEscTimeoutMs = 50;
constexpr int kWaitForever = -1;

}  // namespace

KeyboardEvent Keyboard::Fill(bool wait) {
  // Without waiting: one look at what has arrived, but a sequence begun is
  // still read to its end or to its timeout, so the answer is exact.
  bool looked = false;
  while (!HasKey()) {
    if (ended_) {
      decoder_.TimeoutExpired();  // a held ESC is the Esc key
      return HasKey() ? KeyboardEvent::kNone : KeyboardEvent::kInputEnded;
    }
    bool pending = decoder_.Pending();
    if (!wait && looked && !pending) return KeyboardEvent::kNone;
    looked = true;
    switch (ReadSome(pending ? kEscTimeoutMs : wait ? kWaitForever : 0)) {
      case ReadResult::kRead:
        if (decoder_.TakeCtrlBreak()) return KeyboardEvent::kCtrlBreak;
        break;
      case ReadResult::kNothing:
        if (pending) decoder_.TimeoutExpired();
        break;
      case ReadResult::kInterrupted:
        return KeyboardEvent::kNone;
      case ReadResult::kEnded:
        ended_ = true;
        break;
    }
  }
  return KeyboardEvent::kNone;
}

unsigned char Keyboard::TakeByte() {
  if (hasScan_) {
    hasScan_ = false;
    return scan_;
  }
  Key key = decoder_.TakeKey();
  if (key.character == 0) {
    hasScan_ = true;
    scan_ = key.scan;
  }
  return key.character;
}

void Keyboard::Discard() {
  decoder_.Reset();
  hasScan_ = false;
  if (isatty(fd_)) tcflush(fd_, TCIFLUSH);
}

Keyboard::ReadResult Keyboard::ReadSome(int timeoutMs) {
  struct pollfd p[2] = {{fd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
  int ready = poll(p, wakeFd_ >= 0 ? 2 : 1, timeoutMs);
  if (ready < 0) return errno == EINTR ? ReadResult::kInterrupted : ReadResult::kEnded;
  if (ready == 0) return ReadResult::kNothing;
  if (wakeFd_ >= 0 && (p[1].revents & POLLIN)) {
    DrainBreakWakeFd();
    return ReadResult::kInterrupted;
  }
  if (p[0].revents & POLLNVAL) return ReadResult::kEnded;
  char buffer[256];
  ssize_t n = read(fd_, buffer, sizeof buffer);
  if (n > 0) {
    decoder_.Feed(std::string_view(buffer, static_cast<size_t>(n)));
    return ReadResult::kRead;
  }
  if (n < 0 && errno == EINTR) return ReadResult::kInterrupted;
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return ReadResult::kNothing;
  return ReadResult::kEnded;  // 0: end of file; EIO: the terminal hung up
}
