// The terminal key decoder: a small state machine over the bytes of one key.
#include "console/key_decoder.h"

#include <array>

#include "console/cp865_glyphs.h"

namespace {

constexpr unsigned char kEscByte = 0x1B;
constexpr unsigned char kCtrlC = 0x03;
constexpr unsigned char kDelete = 0x7F;
constexpr unsigned char kBackspace = 0x08;
constexpr size_t kMaxParameters = 16;

bool IsParameterByte(unsigned char b) { return b >= 0x30 && b <= 0x3F; }
bool IsIntermediateByte(unsigned char b) { return b >= 0x20 && b <= 0x2F; }
bool IsFinalByte(unsigned char b) { return b >= 0x40 && b <= 0x7E; }
bool IsUtf8Lead(unsigned char b) { return b >= 0xC2 && b <= 0xF4; }

// DOS scan codes of Alt with a key of the main block, by the key's ASCII
// character (either case of a letter); 0 where DOS has none.
constexpr std::array<unsigned char, 128> MakeAltScanCodes() {
  std::array<unsigned char, 128> table{};
  const char* rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  const unsigned char first[] = {0x10, 0x1E, 0x2C};
  for (int r = 0; r < 3; ++r) {
    for (int i = 0; rows[r][i] != '\0'; ++i) {
      unsigned char letter = static_cast<unsigned char>(rows[r][i]);
      table[letter] = static_cast<unsigned char>(first[r] + i);
      table[letter - 'a' + 'A'] = static_cast<unsigned char>(first[r] + i);
    }
  }
  const char* digits = "1234567890";
  for (int i = 0; i < 10; ++i) table[static_cast<unsigned char>(digits[i])] = static_cast<unsigned char>(0x78 + i);
  table['-'] = 0x82;
  table['='] = 0x83;
  table['['] = 0x1A;
  table[']'] = 0x1B;
  table[';'] = 0x27;
  table['\''] = 0x28;
  table['`'] = 0x29;
  table['\\'] = 0x2B;
  table[','] = 0x33;
  table['.'] = 0x34;
  table['/'] = 0x35;
  return table;
}

constexpr std::array<unsigned char, 128> kAltScanCodes = MakeAltScanCodes();

// The cursor and function keys that CSI and SS3 share by their final byte.
unsigned char ScanForFinal(unsigned char finalByte) {
  switch (finalByte) {
    case 'A': return kScanUp;
    case 'B': return kScanDown;
    case 'C': return kScanRight;
    case 'D': return kScanLeft;
    case 'H': return kScanHome;
    case 'F': return kScanEnd;
    case 'P': return kScanF1;
    case 'Q': return kScanF2;
    case 'R': return kScanF3;
    case 'S': return kScanF4;
    default: return 0;
  }
}

// The VT220 numbered keys, ESC [ n ~ (also the rxvt forms ending ^ and @).
unsigned char ScanForNumber(int n) {
  switch (n) {
    case 1: case 7: return kScanHome;
    case 2: return kScanInsert;
    case 3: return kScanDelete;
    case 4: case 8: return kScanEnd;
    case 5: return kScanPageUp;
    case 6: return kScanPageDown;
    case 11: return kScanF1;
    case 12: return kScanF2;
    case 13: return kScanF3;
    case 14: return kScanF4;
    case 15: return kScanF5;
    case 17: return kScanF6;
    case 18: return kScanF7;
    case 19: return kScanF8;
    case 20: return kScanF9;
    case 21: return kScanF10;
    case 23: return kScanF11;
    case 24: return kScanF12;
    default: return 0;
  }
}

// The keypad in application mode sends SS3 forms of its characters.
unsigned char KeypadCharacter(unsigned char finalByte) {
  if (finalByte >= 'p' && finalByte <= 'y') return static_cast<unsigned char>('0' + finalByte - 'p');
  switch (finalByte) {
    case 'M': return '\r';
    case 'j': return '*';
    case 'k': return '+';
    case 'l': return ',';
    case 'm': return '-';
    case 'n': return '.';
    case 'o': return '/';
    case 'X': return '=';
    default: return 0;
  }
}

// The first number of the parameters, -1 when there is none or the
// parameters are a private form (a leading < = > ?) that no key sends.
int FirstNumber(const std::string& parameters) {
  int n = -1;
  for (char c : parameters) {
    if (c == ';') break;
    if (c < '0' || c > '9') return -1;
    n = (n < 0 ? 0 : n * 10) + (c - '0');
    if (n > 1000) return -1;
  }
  return n;
}

}  // namespace

void KeyDecoder::Feed(std::string_view bytes) {
  for (char c : bytes) Feed(static_cast<unsigned char>(c));
}

void KeyDecoder::Feed(unsigned char byte) {
  switch (state_) {
    case State::kGround: Ground(byte); break;
    case State::kEsc: AfterEsc(byte); break;
    case State::kEscEsc: AfterEscEsc(byte); break;
    case State::kCsi: InCsi(byte); break;
    case State::kLinuxFunction: InLinuxFunction(byte); break;
    case State::kSs3: InSs3(byte); break;
    case State::kUtf8: InUtf8(byte); break;
  }
}

void KeyDecoder::TimeoutExpired() {
  switch (state_) {
    case State::kEsc:
      Character(kEscByte);
      break;
    case State::kEscEsc:
      Character(kEscByte);
      Character(kEscByte);
      break;
    case State::kCsi:  // ESC [ alone is Alt-[
      if (parameters_.empty() && !unknownSequence_) Extended(kAltScanCodes['[']);
      break;
    case State::kSs3:  // ESC O alone is Alt-O
      if (parameters_.empty()) Extended(kAltScanCodes['O']);
      break;
    default:
      break;
  }
  state_ = State::kGround;
}

Key KeyDecoder::TakeKey() {
  Key key = keys_.front();
  keys_.pop_front();
  return key;
}

bool KeyDecoder::TakeCtrlBreak() {
  bool seen = ctrlBreak_;
  ctrlBreak_ = false;
  return seen;
}

void KeyDecoder::Reset() {
  state_ = State::kGround;
  keys_.clear();
}

void KeyDecoder::Ground(unsigned char byte) {
  if (byte == kEscByte) {
    state_ = State::kEsc;
  } else if (byte == kCtrlC) {
    ctrlBreak_ = true;
  } else if (byte == 0) {
    Extended(kScanCtrlAt);  // a lone zero would be taken for a key prefix
  } else if (byte == kDelete) {
    Character(kBackspace);  // what the Backspace key sends on most terminals
  } else if (byte < 0x80) {
    Character(byte);
  } else if (IsUtf8Lead(byte)) {
    BeginUtf8(byte);
  }
  // Other bytes of 0x80 and above begin no character: dropped.
}

void KeyDecoder::BeginUtf8(unsigned char lead) {
  utf8Left_ = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
  utf8Minimum_ = lead >= 0xF0 ? 0x10000 : lead >= 0xE0 ? 0x800 : 0x80;
  codePoint_ = lead & (0x3F >> utf8Left_);
  dropCharacter_ = false;
  state_ = State::kUtf8;
}

void KeyDecoder::AfterEsc(unsigned char byte) {
  parameters_.clear();
  unknownSequence_ = false;
  if (byte == '[') {
    state_ = State::kCsi;
  } else if (byte == 'O') {
    state_ = State::kSs3;
  } else if (byte == kEscByte) {
    state_ = State::kEscEsc;
  } else if (byte >= 0x20 && byte < 0x7F) {
    // Alt with a key: ESC and the key within the wait. An Alt combination
    // DOS has no code for gives no key.
    if (kAltScanCodes[byte] != 0) Extended(kAltScanCodes[byte]);
    state_ = State::kGround;
  } else if (byte == kCtrlC) {
    ctrlBreak_ = true;  // Ctrl-C is Ctrl-Break, with Alt too
    state_ = State::kGround;
  } else if (IsUtf8Lead(byte)) {
    // Alt with a letter outside ASCII (Alt-ø): the character is read whole
    // and gives no key.
    BeginUtf8(byte);
    dropCharacter_ = true;
  } else {
    // Alt with a control key (Alt-Backspace, Alt-Enter, Alt-Tab) or a byte
    // that begins nothing: no key. Only a lone ESC is the Esc key.
    state_ = State::kGround;
  }
}

void KeyDecoder::AfterEscEsc(unsigned char byte) {
  // ESC ESC [ ...: a terminal that marks Alt with an ESC in front of the
  // sequence; the key is the sequence's own.
  if (byte == '[' || byte == 'O') {
    AfterEsc(byte);
  } else {
    Character(kEscByte);
    state_ = State::kEsc;
    AfterEsc(byte);
  }
}

void KeyDecoder::InCsi(unsigned char byte) {
  if (byte == '[' && parameters_.empty() && !unknownSequence_) {
    state_ = State::kLinuxFunction;
  } else if (IsParameterByte(byte) && !unknownSequence_ && parameters_.size() < kMaxParameters) {
    parameters_.push_back(static_cast<char>(byte));
  } else if (IsParameterByte(byte) || IsIntermediateByte(byte)) {
    unknownSequence_ = true;  // no key sends these: read on to the end, then drop
  } else if (IsFinalByte(byte)) {
    state_ = State::kGround;
    if (!unknownSequence_) DispatchCsi(byte);
  } else {
    Abandon(byte);
  }
}

void KeyDecoder::InLinuxFunction(unsigned char byte) {
  // The Linux console's F1-F5: ESC [ [ A to ESC [ [ E.
  if (byte >= 'A' && byte <= 'E') {
    Extended(static_cast<unsigned char>(kScanF1 + byte - 'A'));
    state_ = State::kGround;
  } else if (byte >= 0x20 && byte < 0x7F) {
    state_ = State::kGround;
  } else {
    Abandon(byte);
  }
}

void KeyDecoder::InSs3(unsigned char byte) {
  if (IsParameterByte(byte)) {
    // Modifiers in front of the final byte (ESC O 5 P): ignored.
    if (parameters_.size() < kMaxParameters) parameters_.push_back(static_cast<char>(byte));
  } else if (IsFinalByte(byte)) {
    state_ = State::kGround;
    DispatchSs3(byte);
  } else {
    Abandon(byte);
  }
}

void KeyDecoder::InUtf8(unsigned char byte) {
  if ((byte & 0xC0) != 0x80) {
    Abandon(byte);
    return;
  }
  codePoint_ = (codePoint_ << 6) | (byte & 0x3F);
  if (--utf8Left_ > 0) return;
  state_ = State::kGround;
  if (dropCharacter_ || codePoint_ < utf8Minimum_) return;  // with Alt, or an over-long form
  int c = Cp865FromUnicode(codePoint_);
  if (c >= 0) Character(static_cast<unsigned char>(c));
}

void KeyDecoder::Abandon(unsigned char byte) {
  state_ = State::kGround;
  Ground(byte);
}

void KeyDecoder::DispatchCsi(unsigned char finalByte) {
  int n = FirstNumber(parameters_);
  if (!parameters_.empty() && n < 0) return;
  unsigned char scan = 0;
  if (finalByte == '~' || finalByte == '^' || finalByte == '@') {
    scan = ScanForNumber(n);
  } else if (finalByte == 'Z') {
    scan = kScanShiftTab;
  } else {
    scan = ScanForFinal(finalByte);
  }
  if (scan != 0) Extended(scan);
}

void KeyDecoder::DispatchSs3(unsigned char finalByte) {
  if (unsigned char scan = ScanForFinal(finalByte)) {
    Extended(scan);
  } else if (unsigned char c = KeypadCharacter(finalByte)) {
    Character(c);
  }
}
