// The program's command line, as DOS gives it: the arguments and the raw
// command tail, cut at 127 characters. On Unix the arguments are argv as
// the shell split them (a quoted name with blanks stays one argument), and
// the raw tail is a blank followed by the arguments joined by single
// blanks; on Windows both come from the text Windows passes
// (command_line_win32.cpp).
#ifndef KW_PLATFORM_COMMAND_LINE_H_
#define KW_PLATFORM_COMMAND_LINE_H_

#include <string>

// Called once by main before anything reads the command line.
void SetCommandLine(int argc, char** argv);

int ArgumentCount();
// Argument n, from 1; empty when there is no such argument.
std::string Argument(int n);
// The raw command tail (not upper-cased), at most 127 characters.
std::string RawCommandTail();

#endif  // KW_PLATFORM_COMMAND_LINE_H_
