// The key events of the Windows console turned into DOS keys: a character,
// or for a key without one a zero with the DOS scan code, as console.h
// describes them. Kept apart from the console calls so that the mapping can
// be tested anywhere.
#ifndef KW_CONSOLE_WINDOWS_KEYS_H_
#define KW_CONSOLE_WINDOWS_KEYS_H_

#include <cstdint>

#include "console/key_decoder.h"

// A KEY_EVENT_RECORD's fields, with the system's own values.
struct ConsoleKeyEvent {
  bool keyDown = true;
  uint16_t virtualKey = 0;
  uint16_t scanCode = 0;   // the key's place on the keyboard, as DOS numbers it
  char16_t character = 0;  // 0 for a key without one (and for Esc under wine)
  uint32_t controlState = 0;
};

// dwControlKeyState bits.
constexpr uint32_t kRightAltPressed = 0x0001;
constexpr uint32_t kLeftAltPressed = 0x0002;
constexpr uint32_t kRightCtrlPressed = 0x0004;
constexpr uint32_t kLeftCtrlPressed = 0x0008;
constexpr uint32_t kShiftPressed = 0x0010;

enum class KeyEventMeaning {
  kNothing,    // a key release, a shift key alone, a character code page 865 lacks
  kKey,        // *key holds it
  kCtrlBreak,  // Ctrl-C or Ctrl-Break
};

KeyEventMeaning MeaningOfKeyEvent(const ConsoleKeyEvent& event, Key* key);

#endif  // KW_CONSOLE_WINDOWS_KEYS_H_
