// The upper half of code page 865 as Unicode, and the conversions built on it.
#include "common/cp865_unicode.h"

#include <cstdint>

namespace {

constexpr char16_t kUpperHalf[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00A4,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

}  // namespace

char16_t Cp865ToUnicode(unsigned char byte) { return byte < 0x80 ? byte : kUpperHalf[byte - 0x80]; }

namespace {

// The upper half by code point: the Latin-1 characters in a table of their
// own, the rest (Greek, box drawing, symbols) sorted for a binary search, so
// that decoding a UTF-8 log does not search the page for each character.
struct PageByCodePoint {
  unsigned char latin1[128] = {};  // U+0080-U+00FF; 0 where the page has none
  struct Entry {
    char16_t codePoint;
    unsigned char byte;
  };
  Entry others[128] = {};
  int otherCount = 0;

  PageByCodePoint() {
    for (int i = 0; i < 128; ++i) {
      char16_t codePoint = kUpperHalf[i];
      auto byte = static_cast<unsigned char>(0x80 + i);
      if (codePoint < 0x100) {
        latin1[codePoint - 0x80] = byte;
        continue;
      }
      int at = otherCount++;
      for (; at > 0 && others[at - 1].codePoint > codePoint; --at) others[at] = others[at - 1];
      others[at] = {codePoint, byte};
    }
  }

  int ByteOf(char32_t codePoint) const {
    if (codePoint < 0x80) return static_cast<int>(codePoint);
    if (codePoint < 0x100) return latin1[codePoint - 0x80] != 0 ? latin1[codePoint - 0x80] : -1;
    int low = 0;
    int high = otherCount;
    while (low < high) {
      int middle = (low + high) / 2;
      if (others[middle].codePoint < codePoint) {
        low = middle + 1;
      } else {
        high = middle;
      }
    }
    return low < otherCount && others[low].codePoint == codePoint ? others[low].byte : -1;
  }
};

}  // namespace

int Cp865ByteOf(char32_t codePoint) {
  static const PageByCodePoint page;
  return page.ByteOf(codePoint);
}

// point it holds; 0 when no valid sequence begins there (a stray
// continuation byte, a cut sequence, an overlong form, a surrogate or a
// code point past U+10FFFF).
size_t Utf8SequenceAt(std::string_view text, size_t at, char32_t* codePoint) {
  unsigned char lead = static_cast<unsigned char>(text[at]);
  size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                                  : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
  if (length == 0 || at + length > text.size()) return 0;
  char32_t value = length == 1 ? lead : lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    unsigned char next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) return 0;
    value = value << 6 | (next & 0x3F);
  }
  static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < kSmallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  *codePoint = value;
  return length;
}

void AppendUtf8(char32_t codePoint, std::string* out) {
  if (codePoint < 0x80) {
    out->push_back(static_cast<char>(codePoint));
  } else if (codePoint < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
    out->push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  } else if (codePoint < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
    out->push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
    out->push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  }
}

std::string Cp865ToUtf8(std::string_view text) {
  std::string utf8;
  utf8.reserve(text.size());
  for (char c : text) AppendUtf8(Cp865ToUnicode(static_cast<unsigned char>(c)), &utf8);
  return utf8;
}

std::u16string Cp865ToUtf16(std::string_view text) {
  std::u16string wide;
  wide.reserve(text.size());
  for (char c : text) wide.push_back(Cp865ToUnicode(static_cast<unsigned char>(c)));
  return wide;
}

std::string Utf16ToCp865(std::u16string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (char16_t c : text) {
    int byte = Cp865ByteOf(c);  // a surrogate half is in no code page
    bytes.push_back(byte < 0 ? '?' : static_cast<char>(byte));
  }
  return bytes;
}
