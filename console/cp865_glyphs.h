// The glyphs of code page 865 as the DOS screen draws them: every one of the
// 256 bytes has a picture, control bytes included, so text taken from a log or
// a report can be shown on a terminal without ever acting on it.
#ifndef KW_CONSOLE_CP865_GLYPHS_H_
#define KW_CONSOLE_CP865_GLYPHS_H_

#include <cstdint>
#include <string>

#include "common/cp865_unicode.h"  // AppendUtf8

// The Unicode code point drawn for the byte (0x00 is drawn as a blank).
char32_t Cp865Glyph(unsigned char byte);

// Appends the byte's glyph to *out as UTF-8.
void AppendGlyphUtf8(unsigned char byte, std::string* out);


// The byte of code page 865 whose glyph is the code point, for the printable
// characters (0x20-0x7E and 0x80-0xFF); -1 when there is none.
int Cp865FromUnicode(char32_t codePoint);

#endif  // KW_CONSOLE_CP865_GLYPHS_H_
