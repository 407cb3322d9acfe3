// The keyboard: keys from the key source (key_source.h), with a short wait
// to tell a lone Esc from the start of a sequence, handed out one byte at a
// time as a DOS program reads them (a key without a character as 0, then its
// scan code).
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
  // Throws away every waiting key, also those still in the terminal.
  void Discard();

 private:
  KeyDecoder decoder_;
  bool hasScan_ = false;
  unsigned char scan_ = 0;
  bool ended_ = false;
};

#endif  // KW_CONSOLE_KEYBOARD_H_
