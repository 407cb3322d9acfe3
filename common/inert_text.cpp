// Control characters in outside text shown as "?".
#include "common/inert_text.h"

#include "common/cp865_unicode.h"

namespace {

constexpr char kShown = '?';

bool IsControl(char32_t codePoint) { return codePoint < 0x20 || (codePoint >= 0x7F && codePoint < 0xA0); }

}  // namespace

std::string InertUtf8Text(std::string_view text) {
  std::string inert;
  inert.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    char32_t codePoint = 0;
    size_t length = Utf8SequenceAt(text, at, &codePoint);
    if (length == 0) {  // a byte of no character
      inert += kShown;
      // Passes one byte only, so a valid character right after a bad byte survives: 0x41 0xC3 0x42
      // gives "A?B".
      ++at;
      continue;
    }
    if (IsControl(codePoint)) {
      // One "?" stands for the whole sequence: U+0085, the two bytes 0xC2 0x85, gives a single
      // one.
      inert += kShown;
    } else {
      inert.append(text.substr(at, length));
    }
    at += length;
  }
  return inert;
}

std::string InertCp865Text(std::string_view text) {
  std::string inert(text);
  for (char& c : inert) {
    // Without the cast, where char is signed, 0x9B (ø) would be negative, so below 0x20, and
    // become "?".
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = kShown;
  }
  return inert;
}
