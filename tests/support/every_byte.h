// Text that holds every byte value, for the tests of how a byte is shown:
// the values in order, and a report of them that the viewer must show glyph
// for glyph.
#ifndef KW_TESTS_SUPPORT_EVERY_BYTE_H_
#define KW_TESTS_SUPPORT_EVERY_BYTE_H_

#include <string>
#include <string_view>

// The byte values 0 to 255 in order, less those given.
inline std::string EveryByteBut(std::string_view leftOut = {}) {
  std::string bytes;
  for (int b = 0; b < 256; ++b) {
    if (leftOut.find(static_cast<char>(b)) == std::string_view::npos) bytes.push_back(static_cast<char>(b));
  }
  return bytes;
}

// Four rows of 64 byte values: CR, LF and Ctrl-Z end lines and the text, so
// they stand where they do that, and the bell and the backspace where they
// act between glyphs; the text after Ctrl-Z is never shown.
inline std::string EveryByteReport() {
  constexpr std::string_view kActing("\x07\x08\x0A\x0D\x1A", 5);
  std::string report;
  for (int b = 0; b < 256; ++b) {
    if (kActing.find(static_cast<char>(b)) == std::string_view::npos) report += static_cast<char>(b);
    if (b % 64 == 63) report += "\r\n";
  }
  return report + "bell[\x07] back[x\x08y]\r\n" "lone CR\r" "lone LF\n" "end\x1A" "not shown\r\n";
}

#endif  // KW_TESTS_SUPPORT_EVERY_BYTE_H_
