// The console's terminal as the operating system gives it: what standard
// input and output are, the window's size and character set, writing the
// screen's bytes or drawing its cells, and the keyboard's mode. The calls
// behind it are in terminal_posix.cpp and terminal_win32.cpp; the console's
// own logic never makes them itself.
#ifndef KW_CONSOLE_TERMINAL_H_
#define KW_CONSOLE_TERMINAL_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "console/display.h"

struct TerminalFacts {
  bool inputIsTerminal = false;
  bool outputIsTerminal = false;
  int columns = 0;       // the window's size, 0 when unknown
  int rows = 0;
  std::string codeset;   // the locale's character set ("UTF-8", "ISO-8859-1", ...)
  bool noColour = false; // NO_COLOR is set to a value: no colour sequences
  bool dumb = false;     // TERM=dumb: no cursor addressing at all
};

TerminalFacts QueryTerminal();

// Standard error is the very terminal (or console) that standard output
// shows the screen on.
bool ErrorOutputIsTheScreen();

// What the system's messages call standard output that shows a screen, and
// its window: "terminal", or "console" and "console window" on Windows.
struct TerminalNames {
  const char* device;
  const char* window;
};
extern const TerminalNames kTerminalNames;

// The system's own drawing of cells on standard output, when it is a
// console that draws cells rather than taking bytes (the Windows console);
// null otherwise. The restore gives the console back its colours and modes.
Display* ConsoleCells();

// The window's size now; false when it cannot be learnt.
bool TerminalSize(int* columns, int* rows);

// Writes the bytes to standard output; never fails the run. A closed pipe or
// a hung-up terminal loses the output, and later writes are dropped. While
// the terminal takes the bytes slowly this waits, but it gives up the rest at
// once when a signal asks the program to end (see console_signals.h).
void WriteOutput(std::string_view bytes);

// The way out: writes what standard output takes without waiting for it
// (within a few milliseconds' grace) and drops the rest. Safe in a signal
// handler.
void WriteOutputNoWait(const char* bytes, size_t size);

// Standard output is the terminal the program runs in the foreground of, and
// it echoes the interrupt key as "^C" itself (ECHO and ECHOCTL set).
bool TerminalEchoesInterruptKey();

// Puts the keyboard's terminal (standard input) into raw mode: no echo, no
// line editing, Ctrl-C, Ctrl-\ and Ctrl-S as bytes; Ctrl-Z still suspends.
// (The Windows console: key events with Ctrl-C among them, and its window's
// size changes.) The mode found is kept for the restore. False when
// standard input is no terminal.
bool EnterRawMode();

// The restore, in a signal handler too: writes the restore bytes without
// waiting and gives the terminal back the mode found at start, without
// waiting for output to drain.
void RestoreTerminal();
// After a stop: raw mode again, when the program is in the foreground of its
// terminal. True when the terminal is the program's again. Safe in a signal
// handler.
bool ResumeTerminal();
// Raw mode is wanted but not in place: the program went on in the
// background after a stop. A shell's fg of a job that is running sends no
// SIGCONT, so the key wait looks again every so often.
bool AwaitingForeground();

// The bytes RestoreTerminal writes (at most 63); prepared beforehand, since
// a signal handler cannot build them.
void SetRestoreBytes(std::string_view bytes);

#endif  // KW_CONSOLE_TERMINAL_H_
