// Turns the bytes a terminal sends for its keys into DOS keys: a character,
// or for a key without one (function, cursor and editing keys, Alt with a
// letter or digit) a zero character with the DOS scan code.
//
// Bytes may arrive split across reads; an ESC followed by nothing is a lone
// Esc key only once the caller reports that the short wait expired. The CSI
// and SS3 sequences of xterm and its kin, VT220, the Linux console, tmux and
// screen give one key each; modified forms (Shift, Ctrl, Alt: ESC [ 1 ; 5 A,
// ESC [ 15 ; 2 ~) give the same key as the plain one. Unknown sequences are
// swallowed whole. Byte 3 (Ctrl-C) is Ctrl-Break, never a key. UTF-8 text
// gives the code-page-865 character, where the page has one. Only a lone ESC
// is the Esc key: ESC followed by a control byte, DEL or a character outside
// ASCII (Alt-Backspace, Alt-Enter, Alt-ø) gives no key at all.
#ifndef KW_CONSOLE_KEY_DECODER_H_
#define KW_CONSOLE_KEY_DECODER_H_

#include <deque>
#include <string>
#include <string_view>

struct Key {
  unsigned char character = 0;  // 0: a key without a character
  unsigned char scan = 0;       // its DOS scan code, when character is 0
};

// DOS scan codes of the keys without a character.
enum ScanCode : unsigned char {
  kScanShiftTab = 0x0F,
  kScanF1 = 0x3B, kScanF2, kScanF3, kScanF4, kScanF5,
  kScanF6, kScanF7, kScanF8, kScanF9, kScanF10,
  kScanHome = 0x47, kScanUp = 0x48, kScanPageUp = 0x49, kScanLeft = 0x4B,
  kScanRight = 0x4D, kScanEnd = 0x4F, kScanDown = 0x50, kScanPageDown = 0x51,
  kScanInsert = 0x52, kScanDelete = 0x53,
  kScanF11 = 0x85, kScanF12 = 0x86,
  kScanCtrlAt = 0x03,  // Ctrl-@ (byte 0)
};

class KeyDecoder {
 public:
  void Feed(std::string_view bytes);
  void Feed(unsigned char byte);
  // The short wait after the last byte expired (or input ended): a held ESC
  // is the Esc key, a sequence cut short is dropped.
  void TimeoutExpired();
  // Bytes are held that need more input or the timeout to be decided.
  bool Pending() const { return state_ != State::kGround; }

  bool HasKey() const { return !keys_.empty(); }
  Key TakeKey();
  // A key, or Ctrl-Break, that came as a key event instead of bytes (the
  // Windows console).
  void Put(Key key) { keys_.push_back(key); }
  void PutCtrlBreak() { ctrlBreak_ = true; }
  // True once for each Ctrl-C fed or put.
  bool TakeCtrlBreak();
  // Forgets held bytes and decoded keys.
  void Reset();

 private:
  enum class State { kGround, kEsc, kEscEsc, kCsi, kLinuxFunction, kSs3, kUtf8 };

  void Ground(unsigned char byte);
  void AfterEsc(unsigned char byte);
  void AfterEscEsc(unsigned char byte);
  void InCsi(unsigned char byte);
  void InLinuxFunction(unsigned char byte);
  void InSs3(unsigned char byte);
  void InUtf8(unsigned char byte);
  void BeginUtf8(unsigned char lead);
  // A byte that cannot go on the sequence: drop the sequence and start anew.
  void Abandon(unsigned char byte);

  void DispatchCsi(unsigned char finalByte);
  void DispatchSs3(unsigned char finalByte);
  void Character(unsigned char c) { keys_.push_back({c, 0}); }
  void Extended(unsigned char scan) { keys_.push_back({0, scan}); }

  State state_ = State::kGround;
  std::string parameters_;  // of the CSI or SS3 sequence being read
  bool unknownSequence_ = false;  // names no key: read to its end, then dropped
  char32_t codePoint_ = 0;
  int utf8Left_ = 0;
  char32_t utf8Minimum_ = 0;
  bool dropCharacter_ = false;  // the character being read came with Alt
  bool ctrlBreak_ = false;
  std::deque<Key> keys_;
};

#endif  // KW_CONSOLE_KEY_DECODER_H_
