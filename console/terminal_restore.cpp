// The terminal's own state, kept for the restore; see terminal_restore.h.
#include "console/terminal_restore.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>

namespace {

// Puts a terminal into raw mode and gives it back on the way out. EnterRawMode keeps the mode it
// found and SetRestoreBytes the bytes to send; RestoreTerminal uses both, called directly or from
// the signal handler. The handler can reach them only as globals, so both are filled in with
// signals blocked.
constexpr int kMaxRestoreBytes = 63;

struct termios savedMode;
// -1 means no mode to put back.
int rawFd = -1;
char restoreBytes[kMaxRestoreBytes];
volatile sig_atomic_t restoreLength = 0;
volatile sig_atomic_t restored = 0;

void RestoreAndReraise(int signalNumber) {
  RestoreTerminal();
  // The signal is blocked while its handler runs, so the default action is set first, then the
  // unblocking lets raise end the program here.
  signal(signalNumber, SIG_DFL);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, signalNumber);
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  raise(signalNumber);
}

// Keeps the signal handlers from reading the bytes half rewritten.
class SignalBlock {
 public:
  SignalBlock() {
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &old_);
  }
  ~SignalBlock() { sigprocmask(SIG_SETMASK, &old_, nullptr); }

 private:
  sigset_t old_;
};

}  // namespace

bool EnterRawMode(int fd) {
  struct termios mode;
  if (!isatty(fd) || tcgetattr(fd, &mode) != 0) return false;
  struct termios raw = mode;
  raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | BRKINT | INPCK | ISTRIP);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | ISIG | IEXTEN);
  raw.c_cflag |= CS8;
  // A read waits for at least one byte, with no time limit.
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  {
    // Saved before the switch, so a signal right after it finds the old mode.
    SignalBlock block;
    savedMode = mode;
    rawFd = fd;
  }
  if (tcsetattr(fd, TCSANOW, &raw) == 0) return true;
  rawFd = -1;
  return false;
}

void SetRestoreBytes(std::string_view bytes) {
  // 64 bytes or more change nothing: the earlier bytes stay.
  if (bytes.size() > static_cast<size_t>(kMaxRestoreBytes)) return;
  SignalBlock block;
  std::memcpy(restoreBytes, bytes.data(), bytes.size());
  restoreLength = static_cast<sig_atomic_t>(bytes.size());
}

void RestoreTerminal() {
  if (restored) return;
  restored = 1;
  if (restoreLength > 0) {
    ssize_t ignored = write(STDOUT_FILENO, restoreBytes, static_cast<size_t>(restoreLength));
    (void)ignored;
  }
  if (rawFd >= 0) tcsetattr(rawFd, TCSANOW, &savedMode);
}

void InstallRestoreOnSignals() {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = RestoreAndReraise;
  sigemptyset(&action.sa_mask);
  for (int signalNumber : {SIGTERM, SIGHUP, SIGQUIT}) {
    sigaction(signalNumber, &action, nullptr);
  }
}
