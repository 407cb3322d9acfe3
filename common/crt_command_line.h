// A Windows command line as the Microsoft C runtime splits it into
// arguments, and the command tail that follows the program name. Windows
// passes a program its command line as one text; this is how a program built
// with that runtime sees it, so quoted names with blanks stay one argument.
#ifndef KW_COMMON_CRT_COMMAND_LINE_H_
#define KW_COMMON_CRT_COMMAND_LINE_H_

#include <string>
#include <string_view>
#include <vector>

struct CrtCommandLine {
  std::vector<std::u16string> arguments;  // after the program name
  std::u16string tail;                    // the text after the program name, as given
};

// The rules: the program name runs to the first blank or tab outside quotes,
// backslashes being plain there.
// Arguments are parted by blanks and tabs outside quotes. A quote opens or
// closes a quoted part; inside one, two quotes give one literal quote. 2n
// backslashes before a quote give n backslashes and the quote acts; 2n+1 give
// n backslashes and a literal quote; other backslashes are plain.
CrtCommandLine SplitCrtCommandLine(std::u16string_view line);

#endif  // KW_COMMON_CRT_COMMAND_LINE_H_
