// The console's signals on a POSIX system; see console_signals.h. Handlers
// only note what came, or restore the terminal with async-signal-safe calls
// prepared beforehand (terminal.h), and never use SA_RESTART, so that a key
// wait or a slow write returns to let the console act.
#include "console/console_signals.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>

#include "common/program_exit.h"
#include "console/terminal.h"

namespace {

volatile sig_atomic_t breakRequested = 0;
volatile sig_atomic_t breakTyped = 0;
volatile sig_atomic_t hungUp = 0;
volatile sig_atomic_t resumed = 0;
volatile sig_atomic_t resized = 0;
int wakePipe[2] = {-1, -1};

// The action each ending signal had when the console started (the default,
// or a sanitizer's handler), put back before the signal is raised again.
struct sigaction foundActions[NSIG];

void Wake() {
  if (wakePipe[1] >= 0) {
    ssize_t ignored = write(wakePipe[1], "", 1);  // a full pipe wakes already
    (void)ignored;
  }
}

void NoteBreak(int, siginfo_t* info, void*) {
  int savedErrno = errno;
  // The terminal driver sends the interrupt key's signal itself; kill()
  // gives SI_USER.
  breakTyped = info != nullptr && info->si_code == SI_KERNEL;
  breakRequested = 1;
  Wake();
  errno = savedErrno;
}

void NoteHangup(int) { hungUp = 1; }

void NoteResize(int) {
  int savedErrno = errno;
  NoteWindowResized();
  errno = savedErrno;
}

void Resume(int) {
  int savedErrno = errno;
  if (ResumeTerminal()) resumed = 1;
  Wake();
  errno = savedErrno;
}

void Unblock(int signalNumber) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signalNumber);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

// The handlers that only note run with nothing blocked; those that restore
// the terminal block every other signal meanwhile, so that two restores never
// run into each other.
struct sigaction NewAction(bool blockOthers) {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  if (blockOthers) {
    sigfillset(&action.sa_mask);
  } else {
    sigemptyset(&action.sa_mask);
  }
  return action;
}

void Catch(int signalNumber, void (*handler)(int), bool blockOthers = false) {
  struct sigaction action = NewAction(blockOthers);
  action.sa_handler = handler;
  sigaction(signalNumber, &action, nullptr);
}

void CatchWithInfo(int signalNumber, void (*handler)(int, siginfo_t*, void*), bool blockOthers) {
  struct sigaction action = NewAction(blockOthers);
  action.sa_sigaction = handler;
  action.sa_flags = SA_SIGINFO;
  sigaction(signalNumber, &action, nullptr);
}

// Ctrl-Z: the terminal is given back before the program stops, and taken
// again (SIGCONT, above) when it goes on.
void Stop(int signalNumber) {
  int savedErrno = errno;
  RestoreTerminal();
  signal(signalNumber, SIG_DFL);
  Unblock(signalNumber);
  raise(signalNumber);  // the program stands here until continued
  Catch(signalNumber, Stop, /*blockOthers=*/true);
  // In a process group without a shell's job control (an orphaned group)
  // the kernel drops the stop: the program goes on at once, and so must the
  // terminal's set-up.
  if (ResumeTerminal()) resumed = 1;
  Wake();
  errno = savedErrno;
}

bool IsFault(int signalNumber) {
  return signalNumber == SIGSEGV || signalNumber == SIGBUS || signalNumber == SIGFPE ||
         signalNumber == SIGILL || signalNumber == SIGTRAP;
}

// A signal that ends the program: the terminal first, then the end by the
// same signal, so that the parent sees the real cause.
void RestoreAndEnd(int signalNumber, siginfo_t* info, void*) {
  RestoreTerminal();
  RemoveDoomedFiles();  // the run's unpublished reports and its lock file
  sigaction(signalNumber, &foundActions[signalNumber], nullptr);
  // A fault the program made comes again when the handler returns, now under
  // the action found (a sanitizer reports it there).
  if (IsFault(signalNumber) && info != nullptr && info->si_code > 0) return;
  Unblock(signalNumber);
  raise(signalNumber);
  signal(signalNumber, SIG_DFL);  // the action found let the program go on
  raise(signalNumber);
  _exit(128 + signalNumber);
}

bool FoundIgnored(int signalNumber, struct sigaction* found) {
  sigaction(signalNumber, nullptr, found);
  return (found->sa_flags & SA_SIGINFO) == 0 && found->sa_handler == SIG_IGN;
}

// Installs the handler unless the signal was ignored at start (a program
// started in the background by a shell, or under nohup): that stays so.
void CatchUnlessIgnored(int signalNumber, void (*handler)(int), bool blockOthers = false) {
  struct sigaction found;
  if (!FoundIgnored(signalNumber, &found)) Catch(signalNumber, handler, blockOthers);
}

void EndOn(int signalNumber) {
  struct sigaction found;
  if (FoundIgnored(signalNumber, &found)) return;
  foundActions[signalNumber] = found;
  CatchWithInfo(signalNumber, RestoreAndEnd, /*blockOthers=*/true);
}

}  // namespace

void InstallConsoleSignals(HangupAction hangup) {
  if (wakePipe[0] < 0 && pipe2(wakePipe, O_NONBLOCK | O_CLOEXEC) != 0) {
    wakePipe[0] = wakePipe[1] = -1;
  }
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
  struct sigaction found;
  if (!FoundIgnored(SIGINT, &found)) CatchWithInfo(SIGINT, NoteBreak, /*blockOthers=*/false);
  if (hangup == HangupAction::kKeepRunning) {
    CatchUnlessIgnored(SIGHUP, NoteHangup);
  } else {
    EndOn(SIGHUP);
  }
  CatchUnlessIgnored(SIGTSTP, Stop, /*blockOthers=*/true);
  Catch(SIGCONT, Resume);
  Catch(SIGWINCH, NoteResize);
  for (int signalNumber : {SIGQUIT, SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGUSR1, SIGSEGV,
                           SIGUSR2, SIGALRM, SIGTERM, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO, SIGSYS}) {
    EndOn(signalNumber);
  }
#ifdef SIGSTKFLT
  EndOn(SIGSTKFLT);
#endif
#ifdef SIGPWR
  EndOn(SIGPWR);
#endif
  for (int signalNumber = SIGRTMIN; signalNumber <= SIGRTMAX; ++signalNumber) EndOn(signalNumber);
}

bool TakeBreakRequest() {
  if (!breakRequested) return false;
  breakRequested = 0;
  return true;
}

bool BreakPending() { return breakRequested != 0; }

bool BreakTyped() { return breakTyped != 0; }

bool HungUp() { return hungUp != 0; }

bool TakeResumed() {
  if (!resumed) return false;
  resumed = 0;
  return true;
}

void NoteWindowResized() {
  resized = 1;
  Wake();
}

bool TakeResized() {
  if (!resized) return false;
  resized = 0;
  return true;
}

int SignalWakeFd() { return wakePipe[0]; }

void DrainSignalWakeFd() {
  char buffer[64];
  while (wakePipe[0] >= 0 && read(wakePipe[0], buffer, sizeof buffer) > 0) {
  }
}
