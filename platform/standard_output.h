// Standard output and error outside the console, for the answers to
// --help and --version, which never start it: a text of code-page-865
// bytes as the output can show it. A terminal gets its locale's character
// set, a Windows console UTF-16 (right whatever its code page), a file or a
// pipe UTF-8.
#ifndef KW_PLATFORM_STANDARD_OUTPUT_H_
#define KW_PLATFORM_STANDARD_OUTPUT_H_

#include <string_view>

// All of the text, or false.
[[nodiscard]] bool WriteStandardOutput(std::string_view cp865Text);
// All of the bytes, or false.
[[nodiscard]] bool WriteStandardError(std::string_view bytes);

#endif  // KW_PLATFORM_STANDARD_OUTPUT_H_
