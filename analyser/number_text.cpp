// Number texts for the reports and the trace.
#include "analyser/number_text.h"

#include <charconv>

ShortString<255> NumberText(int32_t value) {
  char digits[16];
  std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value);
  size_t length = static_cast<size_t>(end.ptr - digits);
  if (length > static_cast<size_t>(kNumberTextMax)) length = kNumberTextMax;
  return ShortString<255>(std::string_view(digits, length));
}
