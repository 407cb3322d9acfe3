// Where the keyboard's bytes come from: standard input, read without hanging
// or spinning. The calls behind it are in keyboard_posix.cpp, and in
// console_win32.cpp for a pipe or a file on Windows. The bytes are those a
// terminal sends for its keys (key_decoder.h); the Windows console's key
// events never become bytes, windows_keys.h maps them to keys.
#ifndef KW_CONSOLE_KEY_SOURCE_H_
#define KW_CONSOLE_KEY_SOURCE_H_

#include <cstddef>

enum class KeyRead {
  kRead,         // bytes arrived
  kNothing,      // the wait ended without any
  kInterrupted,  // a signal came (see console_signals.h)
  kEnded,        // end of input: the terminal went away or standard input closed
};

constexpr int kWaitForever = -1;

// Waits at most timeoutMs (kWaitForever: without end, 0: not at all) for
// bytes of the keyboard and reads what has arrived, at most size bytes.
KeyRead ReadKeyBytes(int timeoutMs, char* buffer, size_t size, size_t* got);

// Throws away what the terminal holds of keys typed but not read.
void DiscardTypedKeys();

#endif  // KW_CONSOLE_KEY_SOURCE_H_
