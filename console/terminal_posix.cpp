// The console's terminal on a POSIX system: isatty, the window size from
// TIOCGWINSZ, the locale's character set, termios for raw mode, and writes to
// standard output that never stop the run nor keep it from ending.
#include "console/terminal.h"

#include <errno.h>
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "console/console_signals.h"

namespace {

constexpr int kOutputFd = STDOUT_FILENO;
constexpr int kKeyboardFd = STDIN_FILENO;
constexpr int kMaxRestoreBytes = 63;
// On the way out the terminal gets this long to take the last bytes.
constexpr int kNoWaitGraceMs = 50;
// A shared non-blocking output that is full gets this long for room.
constexpr int kRoomWaitMs = 1000;

volatile sig_atomic_t outputGone = 0;
// Standard output's file status flags as the program found them; -1 before
// the console looked.
int outputFlagsAtStart = -1;

struct termios savedMode;
struct termios rawMode;
volatile sig_atomic_t rawWanted = 0;  // the program reads keys in raw mode
volatile sig_atomic_t rawActive = 0;  // the terminal is in raw mode now

char restoreBytes[kMaxRestoreBytes];
volatile sig_atomic_t restoreLength = 0;

// Keeps the signal handlers from reading state half rewritten.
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

// Sets the keyboard's mode at once, without waiting for output to drain.
// Giving the mode back must not stop the program, also when it runs in the
// background (SIGTTOU blocked); taking raw mode from the background stops it
// until it is in the foreground, as the terminal driver means it to.
bool SetMode(const struct termios* mode, bool evenInBackground) {
  sigset_t ttou;
  sigset_t old;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  sigprocmask(evenInBackground ? SIG_BLOCK : SIG_UNBLOCK, &ttou, &old);
  int result;
  do {
    result = tcsetattr(kKeyboardFd, TCSANOW, mode);
  } while (result != 0 && errno == EINTR);
  sigprocmask(SIG_SETMASK, &old, nullptr);
  return result == 0;
}

bool InForegroundOf(int fd) {
  pid_t foreground = tcgetpgrp(fd);
  return foreground < 0 || foreground == getpgrp();
}

}  // namespace

TerminalFacts QueryTerminal() {
  TerminalFacts facts;
  if (outputFlagsAtStart < 0) outputFlagsAtStart = fcntl(kOutputFd, F_GETFL);
  facts.inputIsTerminal = isatty(kKeyboardFd) != 0;
  facts.outputIsTerminal = isatty(kOutputFd) != 0;
  TerminalSize(&facts.columns, &facts.rows);
  // The locale's character set, without leaving the locale changed for the
  // rest of the program.
  const char* current = setlocale(LC_CTYPE, nullptr);
  std::string saved = current != nullptr ? current : "C";
  if (setlocale(LC_CTYPE, "") != nullptr) {
    const char* codeset = nl_langinfo(CODESET);
    facts.codeset = codeset != nullptr ? codeset : "";
    setlocale(LC_CTYPE, saved.c_str());
  } else {
    facts.codeset = "ANSI_X3.4-1968";  // an unknown locale is the C locale
  }
  const char* noColour = std::getenv("NO_COLOR");
  facts.noColour = noColour != nullptr && *noColour != '\0';
  const char* term = std::getenv("TERM");
  facts.dumb = term != nullptr && std::strcmp(term, "dumb") == 0;
  return facts;
}

bool TerminalSize(int* columns, int* rows) {
  struct winsize size;
  if (ioctl(kOutputFd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return false;
  *columns = size.ws_col;
  *rows = size.ws_row;
  return true;
}

void WriteOutput(std::string_view bytes) {
  const char* data = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    // A Ctrl-Break that came while the terminal was slow ends the program:
    // what was still to be written no longer matters.
    if (outputGone || HungUp() || BreakPending()) return;
    ssize_t n = write(kOutputFd, data, left);
    if (n > 0) {
      data += n;
      left -= static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // A non-blocking descriptor (shared with another program) that is
      // full: wait a while for room, then give up rather than hang.
      struct pollfd p = {kOutputFd, POLLOUT, 0};
      int ready = poll(&p, 1, kRoomWaitMs);
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) outputGone = 1;
    } else {
      outputGone = 1;  // EPIPE, EIO (the terminal hung up), ...
    }
  }
}

void WriteOutputNoWait(const char* bytes, size_t size) {
  if (outputGone || HungUp()) return;
  int savedErrno = errno;
  // The descriptor is shared with the shell: the flags it had when the
  // program started come back after, also when a signal's restore cut in
  // while the main flow was in here.
  int flags = outputFlagsAtStart >= 0 ? outputFlagsAtStart : fcntl(kOutputFd, F_GETFL);
  bool madeNonBlocking = flags >= 0 && (flags & O_NONBLOCK) == 0 &&
                         fcntl(kOutputFd, F_SETFL, flags | O_NONBLOCK) == 0;
  int graceMs = kNoWaitGraceMs;
  while (size > 0 && flags >= 0) {
    ssize_t n = write(kOutputFd, bytes, size);
    if (n > 0) {
      bytes += n;
      size -= static_cast<size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) && graceMs > 0) {
      struct pollfd p = {kOutputFd, POLLOUT, 0};
      poll(&p, 1, 10);
      graceMs -= 10;
    } else {
      break;  // not taken: dropped
    }
  }
  if (madeNonBlocking) fcntl(kOutputFd, F_SETFL, flags);
  errno = savedErrno;
}

bool TerminalEchoesInterruptKey() {
  constexpr tcflag_t kEchoesCtrlC = ISIG | ECHO | ECHOCTL;
  struct termios mode;
  if (tcgetpgrp(kOutputFd) != getpgrp() || tcgetattr(kOutputFd, &mode) != 0) return false;
  return (mode.c_lflag & kEchoesCtrlC) == kEchoesCtrlC;
}

const TerminalNames kTerminalNames = {"terminal", "terminal"};

// The terminal takes bytes.
Display* ConsoleCells() { return nullptr; }

bool ErrorOutputIsTheScreen() {
  struct stat output, error;
  return isatty(STDOUT_FILENO) && isatty(STDERR_FILENO) && fstat(STDOUT_FILENO, &output) == 0 &&
         fstat(STDERR_FILENO, &error) == 0 && output.st_rdev == error.st_rdev;
}

bool EnterRawMode() {
  struct termios mode;
  if (!isatty(kKeyboardFd) || tcgetattr(kKeyboardFd, &mode) != 0) return false;
  struct termios raw = mode;
  raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | BRKINT | INPCK | ISTRIP);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN);
  // Of the keys that make signals only Ctrl-Z (suspend) is kept; Ctrl-C and
  // Ctrl-\ come as bytes.
  raw.c_cc[VINTR] = _POSIX_VDISABLE;
  raw.c_cc[VQUIT] = _POSIX_VDISABLE;
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  {
    SignalBlock block;
    savedMode = mode;
    rawMode = raw;
    rawWanted = 1;
  }
  if (!SetMode(&raw, /*evenInBackground=*/false)) {
    rawWanted = 0;
    return false;
  }
  rawActive = 1;
  return true;
}

void RestoreTerminal() {
  if (HungUp()) return;  // the terminal is gone: nothing to give back
  if (restoreLength > 0) WriteOutputNoWait(restoreBytes, static_cast<size_t>(restoreLength));
  if (rawActive) {
    int savedErrno = errno;
    SetMode(&savedMode, /*evenInBackground=*/true);
    rawActive = 0;
    errno = savedErrno;
  }
}

bool ResumeTerminal() {
  int savedErrno = errno;
  bool ours = InForegroundOf(rawWanted ? kKeyboardFd : kOutputFd);
  // Raw mode is set again even when it was never given back (a SIGSTOP):
  // the shell may have put its own mode in place while the program stood.
  if (ours && rawWanted && SetMode(&rawMode, /*evenInBackground=*/false)) rawActive = 1;
  errno = savedErrno;
  return ours;
}

bool AwaitingForeground() { return rawWanted && !rawActive; }

void SetRestoreBytes(std::string_view bytes) {
  if (bytes.size() > static_cast<size_t>(kMaxRestoreBytes)) return;
  SignalBlock block;
  std::memcpy(restoreBytes, bytes.data(), bytes.size());
  restoreLength = static_cast<sig_atomic_t>(bytes.size());
}
