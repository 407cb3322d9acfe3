// The slash switches of the raw command tail. A switch is a slash and what
// follows it up to the next slash, the next blank or the end of the tail; a
// tab belongs to the switch text.
#include "analyser/support_routines.h"
#include "platform/command_line.h"

ShortString<127> CommandTail() {
  std::string raw = RawCommandTail();
  ShortString<127> taken;
  for (char c : raw) {
    if (c == '\r' || taken.length() == ShortString<127>::kMax) break;
    taken += c;
  }
  return UpperCase(taken);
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
