// Giving the terminal back as it was found, on every way out: a normal end,
// an exit through the exit hooks, and SIGTERM, SIGHUP or SIGQUIT. The signal
// path only uses async-signal-safe calls, so what it writes is prepared here
// beforehand.
#ifndef KW_CONSOLE_TERMINAL_RESTORE_H_
#define KW_CONSOLE_TERMINAL_RESTORE_H_

#include <string_view>

// Puts the terminal on fd into raw mode (no echo, no line editing, Ctrl-C
// and Ctrl-S as bytes) and keeps its old mode for the restore. False when fd
// is no terminal or the mode cannot be set.
bool EnterRawMode(int fd);

// The bytes written to standard output at the restore (at most 63).
void SetRestoreBytes(std::string_view bytes);

// Writes the restore bytes and puts back the terminal mode, once.
void RestoreTerminal();

// SIGTERM, SIGHUP and SIGQUIT restore the terminal, then end the program by
// the signal's default action, so that the parent sees the real cause.
void InstallRestoreOnSignals();

#endif  // KW_CONSOLE_TERMINAL_RESTORE_H_
