// PadRight and PadLeft: fill a text up to a column width. They never shorten
// a text, so a long name pushes the columns after it to the right.
#include "analyser/support_routines.h"

#include <string>

namespace {

std::string Fill(const ShortString<255>& text, int16_t width, char fill) {
  if (text.length() >= width) return {};
  return std::string(static_cast<size_t>(width - text.length()), fill);
}

}  // namespace

ShortString<255> PadRight(const ShortString<255>& text, int16_t width, char fill) {
  return text + Fill(text, width, fill);
}

ShortString<255> PadLeft(const ShortString<255>& text, int16_t width, char fill) {
  return Fill(text, width, fill) + text;
}
