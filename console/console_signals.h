// The signals a console program meets, and what the console makes of them.
// SIGINT is Ctrl-Break: only noted here, acted on by the console at its next
// operation. SIGPIPE and SIGXFSZ are ignored, so that a write fails instead.
// SIGTSTP restores the terminal before the program stops; SIGCONT sets it up
// again and asks for the screen to be painted again. SIGWINCH asks for the
// same. SIGHUP ends a program that reads keys (after the restore); one that
// only writes goes on to the end of its run, writing nowhere. Every other
// signal that would end the program restores the terminal first and then ends
// it by that signal. A signal found ignored at start stays ignored. The POSIX
// calls behind it are in console_signals_posix.cpp.
//
// On Windows (console_signals_win32.cpp) Ctrl-C and Ctrl-Break reach a
// console control handler, which only notes them; closing the window,
// logging off or shutting down removes the files a run must not leave, and
// the system ends the program. The console reports a change of its window's
// size among its input events, noted by the key source.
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
// The window's size changed (SIGWINCH, or the Windows console's event).
void NoteWindowResized();

// A key wait also waits on this, so that it ends at each of these signals,
// even at one that came just before the wait began.
#ifdef _WIN32
// An event that is set (and reset by the wait it ends); null before the install.
void* SignalWakeEvent();
#else
// A descriptor that becomes readable, -1 before the install; emptied after a
// wake by DrainSignalWakeFd.
int SignalWakeFd();
void DrainSignalWakeFd();
#endif

#endif  // KW_CONSOLE_CONSOLE_SIGNALS_H_
