// The small routines the whole analyser shares: upper-casing with the Nordic
// letters of code page 865, padding to a column width, deleting a file
// without caring whether that works, and the slash switches of the command
// tail.
#ifndef KW_ANALYSER_SUPPORT_ROUTINES_H_
#define KW_ANALYSER_SUPPORT_ROUTINES_H_

#include <cstdint>

#include "platform/short_string.h"

// a-z, and the code-page-865 letters æ ø å, become upper case; nothing else changes.
ShortString<255> UpperCase(const ShortString<255>& text);
// The text with fill characters appended (PadRight) or put in front
// (PadLeft) up to the width; a text at least as long, or a width of 0 or
// less, is returned unchanged.
ShortString<255> PadRight(const ShortString<255>& text, int16_t width, char fill);
ShortString<255> PadLeft(const ShortString<255>& text, int16_t width, char fill);
// Deletes the file; every failure is swallowed.
void EraseQuietly(const ShortString<255>& name);

// The raw command tail up to its first CR, at most 127 characters, upper-cased.
ShortString<127> CommandTail();
// The number of slashes in the command tail.
int16_t SwitchCount();
// The text after slash n (from 1) up to the next slash or blank; empty if
// there is no switch n.
ShortString<255> SwitchText(int16_t n);
// The number of the last switch whose text contains the text, 0 if none.
int16_t FindSwitch(const ShortString<255>& text);

#endif  // KW_ANALYSER_SUPPORT_ROUTINES_H_
