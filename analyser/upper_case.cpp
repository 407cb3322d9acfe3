// UpperCase: a-z and the three Nordic letters of code page 865. Other
// letters with accents (ä, ö, ü, é) stay as they are, as the board's own
// tools have always left them.
#include "analyser/support_routines.h"

namespace {

unsigned char UpperCaseChar(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
  switch (c) {
    case 145: return 146;  // æ -> Æ
    case 155: return 157;  // ø -> Ø
    case 134: return 143;  // å -> Å
    default: return c;
  }
}

}  // namespace

ShortString<255> UpperCase(const ShortString<255>& text) {
  ShortString<255> result;
  for (int i = 1; i <= text.length(); ++i) result += static_cast<char>(UpperCaseChar(text.At(i)));
  return result;
}
