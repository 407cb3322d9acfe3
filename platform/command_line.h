// The program's command line, as DOS gives it: the arguments and the raw
// command tail, cut at 127 characters. On Unix the arguments are argv as
// the shell split them (a quoted name with blanks stays one argument), and
// the raw tail is a blank followed by the arguments joined by single
// blanks; on Windows both come from the text Windows passes
// (command_line_win32.cpp).
#ifndef KW_PLATFORM_COMMAND_LINE_H_
#define KW_PLATFORM_COMMAND_LINE_H_

#include <string>
#include <vector>

// Called once by main before anything reads the command line.
void SetCommandLine(int argc, char** argv);

int ArgumentCount();
// Argument n, from 1; empty when there is no such argument.
std::string Argument(int n);
// The raw command tail (not upper-cased), at most 127 characters.
std::string RawCommandTail();

// The arguments, all of them; and, once a program has taken its own options
// out of them, the arguments left, whose raw tail is then put together from
// them as on Unix.
std::vector<std::string> Arguments();
void ReplaceArguments(const std::vector<std::string>& left);

#endif  // KW_PLATFORM_COMMAND_LINE_H_
