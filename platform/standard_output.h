// Standard output and error outside the console: for the answers to
// --help and --version, which never start it, a text of code-page-865
// bytes as the output can show it; the programs' lines on standard error. A terminal gets its locale's character
// set, a Windows console UTF-16 (right whatever its code page), a file or a
// pipe UTF-8.
#ifndef KW_PLATFORM_STANDARD_OUTPUT_H_
#define KW_PLATFORM_STANDARD_OUTPUT_H_

#include <string_view>

// All of the text, or false.
[[nodiscard]] bool WriteStandardOutput(std::string_view cp865Text);
// One line on standard error, with the system's line end: the host's text
// (UTF-8 bytes on POSIX; code page 865 on Windows, where a console gets it
// as UTF-16 and a file or a pipe as UTF-8), each control character in it a
// "?" so that no byte of a name acts on a terminal.
[[nodiscard]] bool WriteStandardErrorLine(std::string_view hostText);

#endif  // KW_PLATFORM_STANDARD_OUTPUT_H_
