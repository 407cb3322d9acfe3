// The terminal's own state, kept for the restore; see terminal_restore.h.
#include "console/terminal_restore.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>

#include "platform/program_exit.h"

namespace {

constexpr int kMaxRestoreBytes = 63;

struct termios saved_mode;
int raw_fd = -1;
char restore_bytes[kMaxRestoreBytes];
volatile sig_atomic_t restore_length = 0;
volatile sig_atomic_t restored = 0;

void RestoreAndReraise(int signal_number) {
  RestoreTerminal();
  RemoveDoomedFiles();
  signal(signal_number, SIG_DFL);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, signal_number);
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  raise(signal_number);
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
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  {
    SignalBlock block;
    saved_mode = mode;
    raw_fd = fd;
  }
  if (tcsetattr(fd, TCSANOW, &raw) == 0) return true;
  raw_fd = -1;
  return false;
}

void SetRestoreBytes(std::string_view bytes) {
  if (bytes.size() > static_cast<size_t>(kMaxRestoreBytes)) return;
  SignalBlock block;
  std::memcpy(restore_bytes, bytes.data(), bytes.size());
  restore_length = static_cast<sig_atomic_t>(bytes.size());
}

void RestoreTerminal() {
  if (restored) return;
  restored = 1;
  if (restore_length > 0) {
    ssize_t ignored = write(STDOUT_FILENO, restore_bytes, static_cast<size_t>(restore_length));
    (void)ignored;
  }
  if (raw_fd >= 0) tcsetattr(raw_fd, TCSANOW, &saved_mode);
}

void InstallRestoreOnSignals() {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = RestoreAndReraise;
  sigemptyset(&action.sa_mask);
  for (int signal_number : {SIGTERM, SIGHUP, SIGQUIT}) {
    sigaction(signal_number, &action, nullptr);
  }
}
