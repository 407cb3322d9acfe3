// Upper-casing in code page 865, the board's character set: a-z and the three
// Nordic letters æ ø å; every other byte, ä ö ü é included, stays as it is,
// as the board's own tools have always left them. A 256-entry table made at
// compile time from the one rule, so a byte costs one load. The analyser
// upper-cases log names and log lines with it, and the file-name lookup
// folds names with it.
#ifndef KW_COMMON_CODE_PAGE_H_
#define KW_COMMON_CODE_PAGE_H_

#include <array>
#include <cstddef>

constexpr unsigned char UpperCaseRule(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
  switch (c) {
    case 145: return 146;  // æ -> Æ
    case 155: return 157;  // ø -> Ø
    case 134: return 143;  // å -> Å
    default: return c;
  }
}

inline constexpr std::array<unsigned char, 256> kUpperCaseTable = [] {
  std::array<unsigned char, 256> table{};
  for (int c = 0; c < 256; ++c) table[static_cast<size_t>(c)] = UpperCaseRule(static_cast<unsigned char>(c));
  return table;
}();

inline char UpperCaseByte(char c) { return static_cast<char>(kUpperCaseTable[static_cast<unsigned char>(c)]); }

// Writes the upper-cased bytes of in[0..count) to out (which may be in).
inline void UpperCaseBytes(const char* in, size_t count, char* out) {
  for (size_t i = 0; i < count; ++i) out[i] = UpperCaseByte(in[i]);
}

#endif  // KW_COMMON_CODE_PAGE_H_
