// FatalError: the analyser's single way out of a run that cannot go on.
#ifndef KW_ANALYSER_FATAL_ERROR_H_
#define KW_ANALYSER_FATAL_ERROR_H_

#include "platform/short_string.h"

// Writes the white "ERROR :  " line with the text and the bell between empty
// lines and ends the program with exit code 1.
[[noreturn]] void FatalError(const ShortString<255>& text);

#endif  // KW_ANALYSER_FATAL_ERROR_H_
