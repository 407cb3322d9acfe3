// Ctrl-Break as a signal: SIGINT (Ctrl-C on a terminal in its normal mode,
// or kill -INT) is only noted; the console acts on it at its next key read
// or screen write, as DOS does.
#ifndef KW_CONSOLE_BREAK_SIGNAL_H_
#define KW_CONSOLE_BREAK_SIGNAL_H_

void InstallBreakSignal();

// True once after each SIGINT.
bool TakeBreakRequest();

// Becomes readable at each SIGINT, so that a key wait in poll() wakes even
// when the signal came just before the wait began; -1 before the install.
int BreakWakeFd();
// Empties it after a wake.
void DrainBreakWakeFd();

#endif  // KW_CONSOLE_BREAK_SIGNAL_H_
