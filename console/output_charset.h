// The character set the console writes its glyphs in. A terminal in a UTF-8
// locale, and any output that is not a terminal, gets UTF-8. A terminal whose
// locale uses an 8-bit character set must never see a byte from 0x80 to 0x9F,
// which such a terminal takes for a C1 control (0x9B is CSI, 0x9D OSC): there
// letters the set holds are written in it, line drawing goes through the DEC
// special graphics set (made G1 with ESC ) 0, shifted in with SO and out with
// SI), and any other glyph is written as "?".
#ifndef KW_CONSOLE_OUTPUT_CHARSET_H_
#define KW_CONSOLE_OUTPUT_CHARSET_H_

#include <string_view>

enum class OutputCharset {
  kUtf8,
  kLatin1,  // ISO 8859-1
  kLatin9,  // ISO 8859-15: as Latin-1 but for eight signs (¤ ½ ¼ among them)
  kAscii,   // any other set: ASCII alone
};

// The set for output to a terminal (or not) under the locale's character set
// name, as nl_langinfo(CODESET) gives it ("UTF-8", "ISO-8859-1",
// "ANSI_X3.4-1968").
OutputCharset ChooseOutputCharset(bool terminal, std::string_view codeset);

// A code-page-865 byte's glyph for an 8-bit terminal: one byte of the
// character set, or, when lineDrawing is set, a character to be shown from
// the DEC special graphics set. Never a control byte nor one of 0x80-0x9F.
struct NarrowGlyph {
  char byte = '?';
  bool lineDrawing = false;
};
NarrowGlyph NarrowGlyphFor(unsigned char cp865Byte, OutputCharset charset);

#endif  // KW_CONSOLE_OUTPUT_CHARSET_H_
