// The analyser's shared routines: upper-casing, padding, quiet deletion, the
// slash switches of the command tail and number texts.
#include "analyser/support_routines.h"

#include <charconv>
#include <string>

#include "common/phase_status.h"
#include "platform/command_line.h"
#include "platform/file_names.h"

// UpperCase: the code page's rule, byte by byte. Other letters with accents
// (ä, ö, ü, é) stay as they are, as the board's own tools have always left
// them.
ShortString<255> UpperCase(const ShortString<255>& text) {
  char upper[ShortString<255>::kMax];
  UpperCaseBytes(text.data(), static_cast<size_t>(text.length()), upper);
  return ShortString<255>::Cut(std::string_view(upper, static_cast<size_t>(text.length())));
}

namespace {

std::string Fill(const ShortString<255>& text, int16_t width, char fill) {
  if (text.length() >= width) return {};
  return std::string(static_cast<size_t>(width - text.length()), fill);
}

}  // namespace

// PadRight and PadLeft never shorten a text, so a long name pushes the
// columns after it to the right.
ShortString<255> PadRight(const ShortString<255>& text, int16_t width, char fill) {
  return text + Fill(text, width, fill);
}

ShortString<255> PadLeft(const ShortString<255>& text, int16_t width, char fill) {
  return Fill(text, width, fill) + text;
}

// Nothing stays pending: the platform's operations report their own results,
// so the next file operation is not affected.
void EraseQuietly(const ShortString<255>& name) {
  IgnoreResult(EraseFile(name.view()));  // absence or protection does not matter here
}

// A switch is a slash and what follows it up to the next slash, the next
// blank or the end of the tail; a tab belongs to the switch text.
ShortString<127> CommandTail() {
  std::string raw = RawCommandTail();
  ShortString<127> taken;
  for (char c : raw) {
    if (c == '\r' || taken.length() == ShortString<127>::kMax) break;
    taken += c;
  }
  return ShortString<127>::Cut(UpperCase(taken).view());
}

int16_t SwitchCount() {
  ShortString<127> tail = CommandTail();
  int16_t count = 0;
  for (int i = 1; i <= tail.length(); ++i) {
    if (tail.At(i) == '/') ++count;
  }
  return count;
}

ShortString<255> SwitchText(int16_t n) {
  ShortString<255> result;
  if (n < 1 || SwitchCount() < n) return result;
  ShortString<127> tail = CommandTail();
  int slash = 0;
  int16_t seen = 0;
  for (int i = 1; i <= tail.length() && seen < n; ++i) {
    if (tail.At(i) == '/') {
      ++seen;
      slash = i;
    }
  }
  for (int i = slash + 1; i <= tail.length(); ++i) {
    unsigned char c = tail.At(i);
    if (c == '/' || c == ' ') break;
    result += static_cast<char>(c);
  }
  return result;
}

int16_t FindSwitch(const ShortString<255>& text) {
  int16_t found = 0;
  int16_t count = SwitchCount();
  for (int16_t i = 1; i <= count; ++i) {
    if (SwitchText(i).view().find(text.view()) != std::string_view::npos) found = i;
  }
  return found;
}

ShortString<255> NumberText(int32_t value) {
  char digits[16];
  std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value);
  size_t length = static_cast<size_t>(end.ptr - digits);
  if (length > static_cast<size_t>(kNumberTextMax)) length = kNumberTextMax;
  return ShortString<255>::Cut(std::string_view(digits, length));
}
