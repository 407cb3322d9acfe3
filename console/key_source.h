// Where the keyboard's keys come from: standard input, read without hanging
// or spinning, on POSIX systems in key_source_posix.cpp and on Windows in
// key_source_win32.cpp. A terminal, a pipe or a file gives the bytes a
// terminal sends for its keys, which the decoder turns into keys; the Windows
// console gives key events, which come as keys (windows_keys.h).
#ifndef KW_CONSOLE_KEY_SOURCE_H_
#define KW_CONSOLE_KEY_SOURCE_H_

#include "console/key_decoder.h"

enum class KeyRead {
  kRead,         // keys or bytes arrived
  kNothing,      // the wait ended without any
  kInterrupted,  // a signal came, or the window's size changed (see console_signals.h)
  kEnded,        // end of input: the terminal went away or standard input closed
};

constexpr int kWaitForever = -1;

// Waits at most timeoutMs (kWaitForever: without end, 0: not at all) for
// keys and hands what has arrived to the decoder.
KeyRead ReadKeys(int timeoutMs, KeyDecoder* decoder);

// Throws away what the terminal holds of keys typed but not read.
void DiscardTypedKeys();

#endif  // KW_CONSOLE_KEY_SOURCE_H_
