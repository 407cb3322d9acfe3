// Reading the keyboard the way the menu and the report page do: keys typed
// before the screen was ready do not count, and a key that comes as several
// characters (a function or cursor key) is taken whole.
#ifndef KW_VIEWER_WAITING_KEYS_H_
#define KW_VIEWER_WAITING_KEYS_H_

// Reads and throws away every key that is waiting.
void DiscardWaitingKeys();

// Throws away waiting keys, waits for one key and returns its first
// character, then throws away whatever follows it (the scan code of a key
// without a character, or keys typed at the same time). A function or cursor
// key therefore gives 0.
unsigned char ReadOneKey();

#endif  // KW_VIEWER_WAITING_KEYS_H_
