// The signals a console program meets, and what the console makes of them.
// SIGINT is Ctrl-Break: only noted here, acted on by the console at its next
// operation. SIGPIPE and SIGXFSZ are ignored, so that a write fails instead.
// SIGTSTP restores the terminal before the program stops; SIGCONT sets it up
// again and asks for the screen to be painted again. SIGWINCH asks for the
// same. SIGHUP ends a program that reads keys (after the restore); one that
// only writes goes on to the end of its run, writing nowhere. Every other
// signal that would end the program restores the terminal first and then ends
// it by that signal. A signal found ignored at start stays ignored. The POSIX
// calls behind it are in signals_posix.cpp.
#ifndef KW_CONSOLE_CONSOLE_SIGNALS_H_
#define KW_CONSOLE_CONSOLE_SIGNALS_H_

enum class HangupAction {
  kEndProgram,   // restore the terminal and end by the signal
  kKeepRunning,  // go on, every later write to the console dropped
};

void InstallConsoleSignals(HangupAction hangup);

// True once after each SIGINT; BreakPending looks without taking it.
bool TakeBreakRequest();
bool BreakPending();
// The last SIGINT came from the interrupt key typed on the terminal, not
// from another program.
bool BreakTyped();
// A hangup came and the program goes on: the console writes nowhere.
bool HungUp();
// True once after the program was resumed (SIGCONT), or its window resized.
bool TakeResumed();
bool TakeResized();

// Becomes readable at each of these signals, so that a key wait wakes even
// when the signal came just before the wait began; -1 before the install.
int SignalWakeFd();
// Empties it after a wake.
void DrainSignalWakeFd();

#endif  // KW_CONSOLE_CONSOLE_SIGNALS_H_
