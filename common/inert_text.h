// Text from outside (a name on the command line, a file's name in the
// board) made fit for a line on standard error, which may be a terminal: a
// control character in it is shown as "?", so that no byte of a name can
// move the cursor, change colours or retitle the window.
#ifndef KW_COMMON_INERT_TEXT_H_
#define KW_COMMON_INERT_TEXT_H_

#include <string>
#include <string_view>

// Host text, UTF-8 as a terminal reads it: each character of valid UTF-8
// kept but the controls (C0, DEL and C1), each other byte a "?".
std::string InertUtf8Text(std::string_view text);
// Code-page-865 text: the C0 controls and DEL each a "?" (the upper half is
// all letters and signs).
std::string InertCp865Text(std::string_view text);

#endif  // KW_COMMON_INERT_TEXT_H_
