// Glyphs for a terminal whose character set is not UTF-8: no byte from 0x80
// to 0x9F ever, the letters the set holds, line drawing from the DEC set.
#include "console/output_charset.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/console/rendered_bytes.h"
#include "tests/support/every_byte.h"

namespace {

// The codeset counts only when the output is a terminal; a pipe or file gets UTF-8 even under an
// ASCII locale. On a terminal, a name that is not recognised, or an empty one, falls back to
// ASCII.
TEST(OutputCharset, TheLocalesSetChoosesForATerminalOnly) {
  struct Case {
    bool terminal;
    const char* codeset;
    OutputCharset charset;
  };
  const Case cases[] = {
      {true, "UTF-8", OutputCharset::kUtf8},        {true, "utf8", OutputCharset::kUtf8},
      {true, "ISO-8859-1", OutputCharset::kLatin1}, {true, "ISO8859-1", OutputCharset::kLatin1},
      {true, "ISO-8859-15", OutputCharset::kLatin9}, {true, "ANSI_X3.4-1968", OutputCharset::kAscii},
      {true, "KOI8-R", OutputCharset::kAscii},      {true, "", OutputCharset::kAscii},
      {false, "ANSI_X3.4-1968", OutputCharset::kUtf8}, {false, "ISO-8859-1", OutputCharset::kUtf8},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChooseOutputCharset(c.terminal, c.codeset), c.charset) << c.codeset << " " << c.terminal;
  }
}

TEST(OutputCharset, LettersInTheSetLinesFromTheDecSetTheRestAQuestionMark) {
  struct Case {
    // A byte of the DOS code page, not of the terminal's set: 0x9B is ø here and leaves as F8 in
    // Latin-1.
    unsigned char byte;
    OutputCharset charset;
    char shown;
    // True when the shown byte has its meaning only in the DEC set: 'j' is then a corner,
    // otherwise the letter j.
    bool lineDrawing;
  };
  // Double and mixed lines fold onto the single ones, so 0xBC and 0xBE both give 'j'. The
  // terminal's own set comes first: the degree sign is B0 in Latin-1, and 'f' from the DEC set
  // only where the set lacks it.
  const Case cases[] = {
      {'A', OutputCharset::kAscii, 'A', false},
      {0x92, OutputCharset::kLatin1, '\xC6', false},  // Æ
      {0x9B, OutputCharset::kLatin1, '\xF8', false},  // ø, the CSI byte in code page 865
      {0x9D, OutputCharset::kLatin1, '\xD8', false},  // Ø, the OSC byte
      {0x86, OutputCharset::kLatin1, '\xE5', false},  // å
      {0xE1, OutputCharset::kLatin1, '\xDF', false},  // ß
      {0x82, OutputCharset::kLatin9, '\xE9', false},  // é
      {0xAF, OutputCharset::kLatin1, '\xA4', false},  // ¤
      {0xAF, OutputCharset::kLatin9, '?', false},     // ¤ is the euro sign's place there
      {0x92, OutputCharset::kAscii, '?', false},
      {0xBC, OutputCharset::kLatin1, 'j', true},      // ╝, E2 95 9D in UTF-8
      {0xBE, OutputCharset::kAscii, 'j', true},       // ╛, E2 95 9B
      {0xBF, OutputCharset::kAscii, 'k', true},       // ┐, E2 94 90
      {0xDA, OutputCharset::kAscii, 'l', true},
      {0xC4, OutputCharset::kAscii, 'q', true},
      {0xB3, OutputCharset::kAscii, 'x', true},
      {0xC5, OutputCharset::kAscii, 'n', true},
      {0xB1, OutputCharset::kAscii, 'a', true},
      {0xF8, OutputCharset::kAscii, 'f', true},       // ° from the DEC set where the set lacks it
      {0xF8, OutputCharset::kLatin1, '\xB0', false},
      {0x01, OutputCharset::kLatin1, '?', false},     // ☺
      {0xE0, OutputCharset::kLatin1, '?', false},     // α
      {0xFF, OutputCharset::kAscii, ' ', false},      // the no-break space
  };
  for (const Case& c : cases) {
    NarrowGlyph glyph = NarrowGlyphFor(c.byte, c.charset);
    EXPECT_EQ(glyph.byte, c.shown) << int(c.byte);
    EXPECT_EQ(glyph.lineDrawing, c.lineDrawing) << int(c.byte);
  }
}

TEST(OutputCharset, EveryByteValueOnAnEightBitTerminalStaysOutOfTheC1Range) {
  const std::string all = EveryByteBut("\a\b\n\r");
  for (OutputCharset charset : {OutputCharset::kLatin1, OutputCharset::kLatin9, OutputCharset::kAscii}) {
    RenderedBytes r(RenderMode::kTerminal, ByteDisplayOptions{.terminalRows = 25, .charset = charset});
    r.ClearScreen();
    for (int i = 0; i < 10; ++i) r.WriteText(all);  // wraps and scrolls
    r.SyncCursor();
    const std::string& out = *r.Pending();
    bool lineDrawing = false;
    for (size_t i = 0; i < out.size(); ++i) {
      unsigned char c = static_cast<unsigned char>(out[i]);
      EXPECT_FALSE(c >= 0x80 && c <= 0x9F) << "byte " << int(c) << " at " << i;
      if (charset == OutputCharset::kAscii) {
        EXPECT_LT(c, 0x80) << "at " << i;
      }
      if (out[i] == '\x0e') lineDrawing = true;
      if (out[i] == '\x0f') lineDrawing = false;
    }
    EXPECT_FALSE(lineDrawing) << "the normal set is back at the end";
  }
}

// The DEC set goes into G1 and is shifted in and out (SO, SI): the Linux
// console in its UTF-8 mode ignores it in G0 (ESC ( 0) and shows the letters.
// G1 is set once a paint; the restore leaves the terminal in G0.
TEST(OutputCharset, TheFrameIsDrawnInOneRunOfTheDecSetInG1) {
  RenderedBytes r(RenderMode::kTerminal, ByteDisplayOptions{.terminalRows = 25, .charset = OutputCharset::kAscii});
  r.ClearScreen();
  r.WriteText("\xDA\xC4\xC4\xBF ok \xB3");
  r.SyncCursor();
  EXPECT_EQ(*r.Pending(), "\x1b[H\x1b[2J\x1b)0\x0elqqk\x0f ok \x0ex\x0f");
  EXPECT_EQ(r.RestoreSequence(), "\x0f\x1b[?25h");
  r.Pending()->clear();
  r.Repaint();  // after a stop another program may have changed G1
  EXPECT_EQ(*r.Pending(), "\x1b[H\x1b[2J\x1b[1;1H\x1b)0\x0elqqk\x0f ok \x0ex\x0f\x1b[1;10H");
}

}  // namespace
