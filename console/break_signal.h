// Ctrl-Break as a signal: SIGINT (Ctrl-C on a terminal in its normal mode,
// or kill -INT) is only noted; the console acts on it at its next key read
// or screen write, as DOS does.
#ifndef KW_CONSOLE_BREAK_SIGNAL_H_
#define KW_CONSOLE_BREAK_SIGNAL_H_

void InstallBreakSignal();

// True once after each SIGINT.
bool TakeBreakRequest();

#endif  // KW_CONSOLE_BREAK_SIGNAL_H_
