// The keyboard: bytes from the key source, with a short wait to tell a lone
// Esc from the start of a sequence, decoded into DOS keys and handed out one
// byte at a time as a DOS program reads them (a key without a character as
// 0, then its scan code).
#ifndef KW_CONSOLE_KEYBOARD_H_
#define KW_CONSOLE_KEYBOARD_H_

#include "console/key_decoder.h"

enum class KeyboardEvent {
  kNone,         // nothing new (no key, or a signal interrupted the wait)
  kCtrlBreak,    // Ctrl-C was typed
  kInputEnded,   // end of input: the terminal went away or stdin closed
};

class Keyboard {
 public:
  // Reads what has arrived; with wait set, waits until there is a key (or a
  // Ctrl-Break, the end of input or a signal).
  KeyboardEvent Fill(bool wait);
  bool HasKey() const { return hasScan_ || decoder_.HasKey(); }
  unsigned char TakeByte();  // only when HasKey()
  // Hands out a key that came as a key event instead of bytes.
  void Put(Key key) { decoder_.Put(key); }
  // Throws away every waiting key, also those still in the terminal.
  void Discard();

 private:
  KeyDecoder decoder_;
  bool hasScan_ = false;
  unsigned char scan_ = 0;
  bool ended_ = false;
};

#endif  // KW_CONSOLE_KEYBOARD_H_
