// The text console that both programs use: the DOS screen of 80 columns by
// 25 rows, foreground colours 0-15 by DOS number, and the keyboard.
//
// Texts are bytes of code page 865. In written text the bell (7) sounds,
// backspace (8), CR (13) and LF (10) move the cursor, and every other byte is
// drawn as its code-page-865 glyph, control bytes included, so no byte of a
// log or a report ever reaches the terminal as a control character.
//
// On a terminal the DOS screen is drawn in the terminal's top-left 80x25
// cells; what is written before the first ClearScreen appears where the
// terminal's cursor stands. Writing in column 80 moves the cursor to the next
// row at once; moving below row 25 scrolls the screen up one row. Glyphs go
// out in UTF-8, or, under a locale whose character set is not UTF-8, in that
// set with line drawing from the terminal's DEC graphics set (output_charset.h).
// With NO_COLOR set no colour is ever set. On the Windows console the same
// screen is drawn as cells through the console's API, cell for cell what a
// terminal shows. When standard output is not a terminal (a file, a pipe, a
// nightly event), or the terminal is TERM=dumb, the same text is written
// without any control sequence: glyphs as UTF-8, line ends as CR LF, the
// bell as byte 7; clearing and colours write nothing.
//
// Writes are not tested: a console that went away never stops a run.
// Ctrl-Break (Ctrl-C) is noticed at the next key read or screen write, or at
// ConsoleCheckBreak: waiting keys are thrown away, "^C" and a line end are
// written, exit code 255; a terminal that echoed the "^C" of the key typed
// itself gets only the line end. (With the keyboard in raw mode Ctrl-C
// arrives as a key byte, so it is noticed at the next key read, key test or
// break check.)
//
// The terminal is restored on every way out, without ever waiting for it to
// take the bytes: at exit, and before any signal that ends the program, which
// then ends by that signal (console_signals.h). A hangup ends a program that
// reads keys; one that only writes goes on to the end of its run, writing
// nowhere. Ctrl-Z gives the terminal back before the program stops; when it
// goes on, the terminal is set up again and the screen painted again from
// the console's copy of its cells, as after a change of the window's size. A
// program that reads keys shows, in a window smaller than 80x25, one line
// asking for that size instead of its screen, until the window is large
// enough again.
#ifndef KW_CONSOLE_CONSOLE_H_
#define KW_CONSOLE_CONSOLE_H_

#include <string>
#include <string_view>

#include "console/screen_size.h"

enum ConsoleColour {
  kBlack = 0, kBlue = 1, kGreen = 2, kCyan = 3, kRed = 4, kMagenta = 5,
  kBrown = 6, kLightGrey = 7, kDarkGrey = 8, kLightBlue = 9, kLightGreen = 10,
  kLightCyan = 11, kLightRed = 12, kLightMagenta = 13, kYellow = 14, kWhite = 15,
};

struct ConsoleOptions {
  // The viewer reads keys: the terminal goes into raw mode at start, so that
  // keys typed while the screen is drawn are not echoed, and the program is
  // a full-screen one (a hangup ends it, its window's size is followed).
  bool keyboard = false;
  // Nothing is written to standard output at all (KW_TALLY -q, for cron):
  // the screen is kept in the console's cells alone.
  bool silent = false;
};

// Starts the console on standard input and output: detects a terminal,
// installs the signal handlers and registers the restore routine as an exit
// hook (platform/program_exit.h).
void ConsoleStart(ConsoleOptions options = {});

// Why standard input and output cannot hold a full-screen program: not a
// terminal, a terminal that cannot place the cursor, or a window smaller
// than 80x25. One line of text; empty when they can.
std::string FullScreenProblem();
// Writes the line to standard error, apart from the screen.
void WriteErrorLine(std::string_view text);
// The line on standard error that says why a program failed, for a cron job
// or a log: left out where standard error is the terminal the console shows
// its screen on, whose error lines say it already, unless the console is
// silent.
void WriteFailureLine(std::string_view text);

void ClearScreen();                  // blanks, cursor to (1,1)
void GotoXY(int column, int row);    // from (1,1); outside the screen: ignored
void SetColour(int colour);          // foreground only, 0-15 (low four bits)
void WriteText(std::string_view text);
void WriteChar(unsigned char c);
void WriteLineEnd();                 // CR LF
void WriteLine(std::string_view text = {});  // text, then CR LF
void ConsoleFlush();                 // sends what is buffered

// Ends the program as Ctrl-Break does when one is waiting (a SIGINT, or a
// Ctrl-C typed on the keyboard of a program that reads keys); otherwise
// returns at once. For long work that writes nothing to the screen, and for
// waits that a signal interrupts. Other keys typed stay waiting.
void ConsoleCheckBreak();

// The keyboard. A key without a character (function, cursor and editing
// keys, Alt with a letter or digit) comes as a zero character from one
// ReadKey and its DOS scan code from the next: F1-F10 0x3B-0x44, F11 0x85,
// F12 0x86, Up 0x48, Down 0x50, Left 0x4B, Right 0x4D, Home 0x47, End 0x4F,
// PgUp 0x49, PgDn 0x51, Ins 0x52, Del 0x53, Alt-A 0x1E and so on. With Shift,
// Ctrl or Alt held, these keys give the same codes as without. The Backspace
// key gives 8 whichever byte the terminal sends for it.
//
// On a terminal the keyboard is in raw mode while the program runs (when
// ConsoleOptions.keyboard is set), and Ctrl-C there is Ctrl-Break. A lone Esc
// is told from the start of a key's escape sequence by a wait of about 50 ms.
//
// End of input (the terminal went away, standard input closed) ends the
// program like Ctrl-Break, with exit code 255, but without writing "^C":
// ReadKey then never returns, and KeyPressed answers false.
bool KeyPressed();
unsigned char ReadKey();

#endif  // KW_CONSOLE_CONSOLE_H_
