// Code page 865 (the Nordic DOS code page) and Unicode, character by
// character: the bytes 0x00-0x7F are ASCII, the upper half holds the Nordic
// letters (0x9B ø, 0x9D Ø), box drawing and the rest of the PC set. Names on
// a Windows disk are Unicode, so "BJØRN.LOG" is turned into UTF-16 with this
// table; the console draws the upper half with it too.
#ifndef KW_COMMON_CP865_UNICODE_H_
#define KW_COMMON_CP865_UNICODE_H_

#include <cstddef>
#include <string>
#include <string_view>

// The Unicode character of the byte; bytes below 0x80 are themselves.
char16_t Cp865ToUnicode(unsigned char byte);

// The byte whose character is the code point, for 0x00-0x7F and the upper
// half; -1 when code page 865 has none.
int Cp865ByteOf(char32_t codePoint);

// A text of code-page-865 bytes as UTF-16, character for character.
std::u16string Cp865ToUtf16(std::string_view text);

// A text of code-page-865 bytes as UTF-8, character for character (bytes
// below 0x80 as themselves, control bytes included).
std::string Cp865ToUtf8(std::string_view text);
// The length of the UTF-8 sequence that begins at text[at], and the code
// point it holds; 0 when no valid sequence begins there (a stray
// continuation byte, a cut sequence, an overlong form, a surrogate or a
// code point past U+10FFFF).
size_t Utf8SequenceAt(std::string_view text, size_t at, char32_t* codePoint);
// One code point appended as UTF-8.
void AppendUtf8(char32_t codePoint, std::string* out);

// UTF-16 text as code-page-865 bytes; a character the page lacks (and half
// of a surrogate pair) becomes '?', as Windows' own conversion gives it.
std::string Utf16ToCp865(std::u16string_view text);

#endif  // KW_COMMON_CP865_UNICODE_H_
