// The key decoder: terminal byte sequences to DOS keys, one key for each
// sequence, however the bytes arrive.
#include "console/key_decoder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The keys as a DOS program reads them: a character, or 0 and a scan code.
std::string Drain(KeyDecoder* decoder) {
  // A key whose character is 0 adds two bytes, 0 and the scan code, so F1 comes out as 00 3B while
  // a letter stays one byte. The loop empties the queue, so a second call returns only keys
  // decoded since.
  std::string out;
  while (decoder->HasKey()) {
    Key key = decoder->TakeKey();
    out.push_back(static_cast<char>(key.character));
    if (key.character == 0) out.push_back(static_cast<char>(key.scan));
  }
  return out;
}

// Feeds all the bytes in one read and lets the timeout expire once if something is still held.
// That settles an unfinished tail: ESC [ becomes Alt-[, while ESC [ 1 ; 5 gives nothing. Without
// it a lone Esc would never come out.
std::string Decode(const std::string& bytes) {
  KeyDecoder decoder;
  decoder.Feed(bytes);
  if (decoder.Pending()) decoder.TimeoutExpired();
  return Drain(&decoder);
}

// The zero byte is made by count, because the literal "\0" would convert to an empty string. Scan
// codes above 0x7F, such as 0x85, pass through the same cast to char as in Drain, so the two sides
// compare equal.
std::string Ext(int scan) { return std::string(1, '\0') + static_cast<char>(scan); }

struct Case {
  const char* name;
  // A string with its own length, because some rows contain a zero byte, which would end a C
  // string early.
  std::string bytes;
  std::string keys;
};

TEST(KeyDecoder, SequencesOfTheCommonTerminals) {
  // Some literals are split, as in "\x1b" "a", because a hex escape takes in every hex digit that
  // follows it: unsplit, the a would become part of the number. Letters such as O or z need no
  // split.
  const Case cases[] = {
      {"plain letters", "fDu", "fDu"},
      {"enter and tab", "\r\t", "\r\t"},
      {"xterm F1-F4 (SS3)", "\x1bOP\x1bOQ\x1bOR\x1bOS", Ext(0x3B) + Ext(0x3C) + Ext(0x3D) + Ext(0x3E)},
      {"VT220 F1-F5", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~",
       Ext(0x3B) + Ext(0x3C) + Ext(0x3D) + Ext(0x3E) + Ext(0x3F)},
      {"F6-F10", "\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~",
       Ext(0x40) + Ext(0x41) + Ext(0x42) + Ext(0x43) + Ext(0x44)},
      {"F11 F12", "\x1b[23~\x1b[24~", Ext(0x85) + Ext(0x86)},
      {"linux console F1-F5", "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E",
       Ext(0x3B) + Ext(0x3C) + Ext(0x3D) + Ext(0x3E) + Ext(0x3F)},
      {"arrows CSI", "\x1b[A\x1b[B\x1b[C\x1b[D", Ext(0x48) + Ext(0x50) + Ext(0x4D) + Ext(0x4B)},
      {"arrows SS3", "\x1bOA\x1bOB\x1bOC\x1bOD", Ext(0x48) + Ext(0x50) + Ext(0x4D) + Ext(0x4B)},
      {"Home in all forms", "\x1b[H\x1bOH\x1b[1~\x1b[7~", Ext(0x47) + Ext(0x47) + Ext(0x47) + Ext(0x47)},
      {"End in all forms", "\x1b[F\x1bOF\x1b[4~\x1b[8~", Ext(0x4F) + Ext(0x4F) + Ext(0x4F) + Ext(0x4F)},
      {"PgUp PgDn Ins Del", "\x1b[5~\x1b[6~\x1b[2~\x1b[3~", Ext(0x49) + Ext(0x51) + Ext(0x52) + Ext(0x53)},
      {"modified arrows", "\x1b[1;5A\x1b[1;2D\x1b[1;3C", Ext(0x48) + Ext(0x4B) + Ext(0x4D)},
      {"modified function keys", "\x1b[1;2P\x1b[15;5~\x1b[24;3~\x1bO5Q", Ext(0x3B) + Ext(0x3F) + Ext(0x86) + Ext(0x3C)},
      {"rxvt modified", "\x1b[5^\x1b[3@", Ext(0x49) + Ext(0x53)},
      {"meta-prefixed sequence", "\x1b\x1b[A", Ext(0x48)},
      {"shift-tab", "\x1b[Z", Ext(0x0F)},
      {"Alt letters", "\x1b" "a\x1b" "A\x1bz\x1bq\x1bm", Ext(0x1E) + Ext(0x1E) + Ext(0x2C) + Ext(0x10) + Ext(0x32)},
      {"Alt digits", "\x1b" "1\x1b" "0\x1b=", Ext(0x78) + Ext(0x81) + Ext(0x83)},
      {"lone Esc", "\x1b", "\x1b"},
      // Alt with a control key or a letter outside ASCII has no DOS code:
      // no key, and above all not Esc.
      {"Alt-Backspace (DEL)", "\x1b\x7f", ""},
      {"Alt-Backspace (BS)", "\x1b\b", ""},
      {"Alt-Enter", "\x1b\r", ""},
      {"Alt-Tab", "\x1b\t", ""},
      {"Alt with another control byte", "\x1b\x01\x1b\x1a\x1b\n\x1b" + std::string(1, '\0'), ""},
      {"Alt-ø, Alt-Æ and Alt-€", "\x1b\xc3\xb8\x1b\xc3\x86\x1b\xe2\x82\xac", ""},
      {"Alt with a byte that begins nothing", "\x1b\x80\x1b\xff", ""},
      {"the key after an Alt combination is its own", "\x1b\x7f" "f\x1b\xc3\xb8" "d", "fd"},
      {"Esc after an Alt combination is Esc", "\x1b\r\x1b", "\x1b"},
      {"two lone Escs", "\x1b\x1b", "\x1b\x1b"},
      {"Alt-[ and Alt-O alone", "\x1b[", Ext(0x1A)},
      {"Alt-O alone", "\x1bO", Ext(0x18)},
      {"unknown CSI swallowed", "\x1b[?25;1$yq\x1b[99~\x1b[1;5Gx", "qx"},
      {"unknown SS3 swallowed", "\x1bOzx", "x"},
      {"over-long parameters swallowed", "\x1b[111111111111111111111111111Ax", "x"},
      {"sequence cut short is dropped", "\x1b[1;5", ""},
      {"a new ESC ends a broken sequence", "\x1b[1\x1b[B", Ext(0x50)},
      {"DEL is Backspace", "\x7f\b", "\b\b"},
      {"NUL is Ctrl-@", std::string(1, '\0'), Ext(0x03)},
      {"UTF-8 to code page 865", "\xc3\xa6\xc3\xb8\xc3\xa5\xc3\x86\xc3\x98\xc3\x85", "\x91\x9b\x86\x92\x9d\x8f"},
      {"UTF-8 outside the page dropped", "\xe2\x82\xac" "a\xff\x80", "a"},
      {"keypad in application mode", "\x1bOM\x1bOp\x1bOy", "\r09"},
  };
  for (const Case& c : cases) EXPECT_EQ(Decode(c.bytes), c.keys) << c.name;
}

TEST(KeyDecoder, ASequenceSplitAcrossReadsIsOneKey) {
  const std::string sequences[] = {"\x1b[D", "\x1bOP", "\x1b[21~", "\x1b[1;5A", "\x1b[[B", "\xc3\xb8",
                                   "\x1b" "a"};
  for (const std::string& s : sequences) {
    // Both parts are non-empty at each cut, so the six bytes of ESC [ 1 ; 5 A are tried in five
    // ways.
    for (size_t cut = 1; cut < s.size(); ++cut) {
      KeyDecoder decoder;
      decoder.Feed(s.substr(0, cut));
      EXPECT_TRUE(decoder.Pending());
      // A first part such as ESC or ESC [ would be a key if nothing followed, so it must be held
      // until more bytes or the timeout decide. The message leaves off the first byte to keep ESC
      // out of the test log.
      EXPECT_FALSE(decoder.HasKey()) << "cut " << cut << " of " << s.substr(1);
      decoder.Feed(s.substr(cut));
      EXPECT_FALSE(decoder.Pending());
      EXPECT_EQ(Drain(&decoder), Decode(s));
      // An extended key drains as two bytes, 0 and its scan code; the one sequence without ESC, ø,
      // is a single code page byte.
      EXPECT_EQ(Decode(s).size(), s[0] == '\x1b' ? 2u : 1u);
    }
  }
}

TEST(KeyDecoder, AnAltCombinationWithoutACodeSplitAcrossReadsGivesNoKey) {
  const std::string combinations[] = {"\x1b\x7f", "\x1b\r", "\x1b\t", "\x1b\xc3\xb8", "\x1b\xe2\x82\xac"};
  for (const std::string& s : combinations) {
    for (size_t cut = 1; cut < s.size(); ++cut) {
      KeyDecoder decoder;
      decoder.Feed(s.substr(0, cut));
      // This covers a cut inside the letter too: after ESC C3 the decoder holds both the Alt and
      // half a character.
      EXPECT_TRUE(decoder.Pending());
      decoder.Feed(s.substr(cut));
      // The last byte settles the combination without a timeout. If ESC were still held here, a
      // later timeout would turn it into an Esc key.
      EXPECT_FALSE(decoder.Pending()) << "cut " << cut;
      EXPECT_EQ(Drain(&decoder), "") << "cut " << cut;
    }
  }
}

TEST(KeyDecoder, TheLoneEscWaitsForTheTimeout) {
  KeyDecoder decoder;
  decoder.Feed("x\x1b");
  EXPECT_EQ(Drain(&decoder), "x");
  EXPECT_TRUE(decoder.Pending());
  decoder.TimeoutExpired();
  EXPECT_FALSE(decoder.Pending());
  EXPECT_EQ(Drain(&decoder), "\x1b");
  // Were the ESC still held, this D would join it as Alt-D and drain as 0 and a scan code.
  decoder.Feed("D");  // after the timeout, a key of its own
  EXPECT_EQ(Drain(&decoder), "D");
}

TEST(KeyDecoder, CtrlCIsCtrlBreakNotAKey) {
  KeyDecoder decoder;
  decoder.Feed("a\x03" "b");
  EXPECT_TRUE(decoder.TakeCtrlBreak());
  // Taking the break also clears it, so one Ctrl-C is reported once.
  EXPECT_FALSE(decoder.TakeCtrlBreak());
  EXPECT_EQ(Drain(&decoder), "ab");
  // Ctrl-C discards the half-read sequence: nothing is pending after it, and the last check finds
  // no key left from it.
  decoder.Feed("\x1b[1\x03");  // also in the middle of a sequence
  EXPECT_TRUE(decoder.TakeCtrlBreak());
  EXPECT_FALSE(decoder.Pending());
  decoder.Feed("\x1b\x03");  // and with Alt held
  EXPECT_TRUE(decoder.TakeCtrlBreak());
  EXPECT_FALSE(decoder.Pending());
  EXPECT_FALSE(decoder.HasKey());
}

}  // namespace
