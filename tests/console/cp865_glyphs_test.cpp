// The glyph table: the bytes whose pictures matter most, and its inverse.
#include "console/cp865_glyphs.h"

#include <gtest/gtest.h>

namespace {

// The glyph is appended, so the string has to start empty to hold this byte's glyph alone.
std::string Utf8(unsigned char byte) {
  std::string out;
  AppendGlyphUtf8(byte, &out);
  return out;
}

TEST(Cp865Glyphs, KeyBytesDrawAsTheirGlyphs) {
  struct Case { unsigned char byte; const char* utf8; };
  // Byte 0x00 draws as a plain space, while 0xFF is a no-break space, written as an escape because
  // the two look alike in the source. 0x9B, 0x9D and 0xAF are where this page differs from code
  // page 437.
  const Case cases[] = {
      {0x00, " "},       {0x01, "☺"},  {0x07, "•"},  {0x08, "◘"},  {0x09, "○"},
      {0x0A, "◙"},       {0x0D, "♪"},  {0x1A, "→"},  {0x1B, "←"},  {0x1F, "▼"},
      {'A', "A"},        {'~', "~"},   {0x7F, "⌂"},  {0x80, "Ç"},  {0x91, "æ"},
      {0x92, "Æ"},       {0x86, "å"},  {0x8F, "Å"},  {0x9B, "ø"},  {0x9D, "Ø"},
      {0xAF, "¤"},       {0xB3, "│"},  {0xB4, "┤"},  {0xBF, "┐"},  {0xC0, "└"},
      {0xC3, "├"},       {0xC4, "─"},  {0xD9, "┘"},  {0xDA, "┌"},  {0xE1, "ß"},
      {0xFF, "\u00A0"},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8(c.byte), c.utf8) << "byte " << int(c.byte);
}

TEST(Cp865Glyphs, NoByteDrawsAsAControlCharacter) {
  for (int b = 0; b < 256; ++b) {
    char32_t g = Cp865Glyph(static_cast<unsigned char>(b));
    // The upper range ends before 0xA0, so the no-break space of byte 0xFF passes.
    EXPECT_FALSE(g < 0x20 || (g >= 0x7F && g < 0xA0)) << "byte " << b;
  }
}

TEST(Cp865Glyphs, PrintableGlyphsMapBackToTheirBytes) {
  // Bytes below 0x20 and 0x7F draw as pictures that stand for control codes, so they are left out.
  // Byte 0x00 shares its glyph with 0x20, and the space has to map back to 0x20.
  for (int b = 0x20; b < 256; ++b) {
    if (b == 0x7F) continue;
    EXPECT_EQ(Cp865FromUnicode(Cp865Glyph(static_cast<unsigned char>(b))), b);
  }
  EXPECT_EQ(Cp865FromUnicode(0x20AC), -1);  // the euro sign is not in the page
  EXPECT_EQ(Cp865FromUnicode(0x263A), -1);  // control pictures are not typed
}

}  // namespace
