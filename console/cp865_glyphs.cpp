// The code page 865 glyph table: the classic PC pictures for the control
// bytes and ASCII; the Nordic upper half (0x9B ø, 0x9D Ø, 0xAF ¤) is the
// platform's code-page table.
#include "console/cp865_glyphs.h"

#include "common/cp865_unicode.h"

namespace {

constexpr char16_t kControlGlyphs[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};

constexpr char16_t kHouseGlyph = 0x2302;  // 0x7F

}  // namespace

char32_t Cp865Glyph(unsigned char byte) {
  if (byte < 0x20) return kControlGlyphs[byte];
  if (byte == 0x7F) return kHouseGlyph;
  return Cp865ToUnicode(byte);
}

// Every glyph lies in the Basic Multilingual Plane: at most three bytes.
void AppendGlyphUtf8(unsigned char byte, std::string* out) { AppendUtf8(Cp865Glyph(byte), out); }


int Cp865FromUnicode(char32_t codePoint) {
  if (codePoint < 0x20 || codePoint == 0x7F) return -1;  // controls are never typed as text
  return Cp865ByteOf(codePoint);
}
