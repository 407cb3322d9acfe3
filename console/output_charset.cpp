// Glyphs for terminals whose character set is not UTF-8: the Latin letters in
// ISO 8859-1 (or -15), the line drawing of code page 865 in the DEC special
// graphics set, "?" for the rest.
#include "console/output_charset.h"

#include "console/cp865_glyphs.h"

namespace {

// Upper-cased letters and digits of a character set name, so that "UTF-8",
// "utf8" and "UTF_8" compare alike.
bool SameCharsetName(std::string_view name, std::string_view wanted) {
  size_t w = 0;
  for (char c : name) {
    if (c == '-' || c == '_') continue;
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (w >= wanted.size() || wanted[w] != c) return false;
    ++w;
  }
  return w == wanted.size();
}

// The DEC special graphics character of a line-drawing glyph: the shape is
// kept, double lines drawn single. 0 when the glyph is none of them.
char LineDrawingCharacter(char32_t glyph) {
  switch (glyph) {
    case 0x2500: case 0x2550: return 'q';                                    // ─ ═
    case 0x2502: case 0x2551: return 'x';                                    // │ ║
    case 0x250C: case 0x2552: case 0x2553: case 0x2554: return 'l';          // ┌
    case 0x2510: case 0x2555: case 0x2556: case 0x2557: return 'k';          // ┐
    case 0x2514: case 0x2558: case 0x2559: case 0x255A: return 'm';          // └
    case 0x2518: case 0x255B: case 0x255C: case 0x255D: return 'j';          // ┘
    case 0x251C: case 0x255E: case 0x255F: case 0x2560: return 't';          // ├
    case 0x2524: case 0x2561: case 0x2562: case 0x2563: return 'u';          // ┤
    case 0x252C: case 0x2564: case 0x2565: case 0x2566: return 'w';          // ┬
    case 0x2534: case 0x2567: case 0x2568: case 0x2569: return 'v';          // ┴
    case 0x253C: case 0x256A: case 0x256B: case 0x256C: return 'n';          // ┼
    case 0x2591: case 0x2592: case 0x2593: return 'a';                       // shades
    case 0x2264: return 'y';                                                 // ≤
    case 0x2265: return 'z';                                                 // ≥
    case 0x03C0: return '{';                                                 // π
    case 0x00B0: return 'f';                                                 // °
    case 0x00B1: return 'g';                                                 // ±
    case 0x00B7: case 0x2219: return '~';                                    // · ∙
    default: return 0;
  }
}

// The eight places where ISO 8859-15 has other signs than ISO 8859-1.
bool Latin9Differs(char32_t glyph) {
  switch (glyph) {
    case 0xA4: case 0xA6: case 0xA8: case 0xB4: case 0xB8: case 0xBC: case 0xBD: case 0xBE:
      return true;
    default:
      return false;
  }
}

}  // namespace

OutputCharset ChooseOutputCharset(bool terminal, std::string_view codeset) {
  if (!terminal || SameCharsetName(codeset, "UTF8")) return OutputCharset::kUtf8;
  if (SameCharsetName(codeset, "ISO88591")) return OutputCharset::kLatin1;
  if (SameCharsetName(codeset, "ISO885915")) return OutputCharset::kLatin9;
  return OutputCharset::kAscii;
}

NarrowGlyph NarrowGlyphFor(unsigned char cp865Byte, OutputCharset charset) {
  char32_t glyph = Cp865Glyph(cp865Byte);
  if (glyph >= 0x20 && glyph < 0x7F) return {static_cast<char>(glyph), false};
  bool latin = charset == OutputCharset::kLatin1 || charset == OutputCharset::kLatin9;
  if (latin && glyph >= 0xA0 && glyph <= 0xFF && !(charset == OutputCharset::kLatin9 && Latin9Differs(glyph))) {
    return {static_cast<char>(glyph), false};
  }
  if (char c = LineDrawingCharacter(glyph)) return {c, true};
  if (glyph == 0xA0) return {' ', false};  // the no-break space
  return {};
}
