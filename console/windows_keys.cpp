// DOS keys from Windows key events. Keys without a character are told by
// their virtual key, not by their character: under wine Esc comes with the
// character 0, where Windows gives 27.
#include "console/windows_keys.h"

#include "common/cp865_unicode.h"

namespace {

// Virtual keys, as the system numbers them.
constexpr uint16_t kVkCancel = 0x03;  // Ctrl-Break
constexpr uint16_t kVkTab = 0x09;
constexpr uint16_t kVkEscape = 0x1B;
constexpr uint16_t kVkPageUp = 0x21;
constexpr uint16_t kVkPageDown = 0x22;
constexpr uint16_t kVkEnd = 0x23;
constexpr uint16_t kVkHome = 0x24;
constexpr uint16_t kVkLeft = 0x25;
constexpr uint16_t kVkUp = 0x26;
constexpr uint16_t kVkRight = 0x27;
constexpr uint16_t kVkDown = 0x28;
constexpr uint16_t kVkInsert = 0x2D;
constexpr uint16_t kVkDelete = 0x2E;
constexpr uint16_t kVkTwo = 0x32;
constexpr uint16_t kVkF1 = 0x70;
constexpr uint16_t kVkF10 = 0x79;
constexpr uint16_t kVkF11 = 0x7A;
constexpr uint16_t kVkF12 = 0x7B;

constexpr char16_t kCtrlC = 3;

// The DOS scan code of a key without a character; 0 for the others.
unsigned char ExtendedScan(uint16_t virtualKey) {
  if (virtualKey >= kVkF1 && virtualKey <= kVkF10) return static_cast<unsigned char>(kScanF1 + (virtualKey - kVkF1));
  switch (virtualKey) {
    case kVkF11: return kScanF11;
    case kVkF12: return kScanF12;
    case kVkUp: return kScanUp;
    case kVkDown: return kScanDown;
    case kVkLeft: return kScanLeft;
    case kVkRight: return kScanRight;
    case kVkHome: return kScanHome;
    case kVkEnd: return kScanEnd;
    case kVkPageUp: return kScanPageUp;
    case kVkPageDown: return kScanPageDown;
    case kVkInsert: return kScanInsert;
    case kVkDelete: return kScanDelete;
    default: return 0;
  }
}

// Alt with a key of the main block gives the key's own scan code, except
// the row of digits, - and =, which DOS numbers 0x78-0x83; 0 where DOS has
// no Alt code.
unsigned char AltScan(uint16_t scanCode) {
  if (scanCode >= 0x02 && scanCode <= 0x0D) return static_cast<unsigned char>(scanCode + 0x76);
  if (scanCode >= 0x10 && scanCode <= 0x35 && scanCode != 0x1C && scanCode != 0x1D && scanCode != 0x2A) {
    return static_cast<unsigned char>(scanCode);  // not Enter, Ctrl or Shift
  }
  return 0;
}

bool AltAlone(uint32_t state) {
  // AltGr comes as right Alt with left Ctrl, and types a character.
  return (state & (kLeftAltPressed | kRightAltPressed)) != 0 && (state & (kLeftCtrlPressed | kRightCtrlPressed)) == 0;
}

}  // namespace

KeyEventMeaning MeaningOfKeyEvent(const ConsoleKeyEvent& event, Key* key) {
  if (!event.keyDown) return KeyEventMeaning::kNothing;
  if (event.virtualKey == kVkCancel) return KeyEventMeaning::kCtrlBreak;
  if (unsigned char scan = ExtendedScan(event.virtualKey)) {
    *key = {0, scan};  // with Shift, Ctrl or Alt as without
    return KeyEventMeaning::kKey;
  }
  if (event.virtualKey == kVkEscape) {
    *key = {27, 0};
    return KeyEventMeaning::kKey;
  }
  if (event.virtualKey == kVkTab && (event.controlState & kShiftPressed) != 0) {
    *key = {0, kScanShiftTab};
    return KeyEventMeaning::kKey;
  }
  if (AltAlone(event.controlState)) {
    unsigned char scan = AltScan(event.scanCode);
    if (scan == 0) return KeyEventMeaning::kNothing;
    *key = {0, scan};
    return KeyEventMeaning::kKey;
  }
  if (event.character == kCtrlC) return KeyEventMeaning::kCtrlBreak;
  if (event.character != 0) {
    int byte = Cp865ByteOf(event.character);
    if (byte < 0) return KeyEventMeaning::kNothing;
    *key = {static_cast<unsigned char>(byte), 0};
    return KeyEventMeaning::kKey;
  }
  if (event.virtualKey == kVkTwo && (event.controlState & (kLeftCtrlPressed | kRightCtrlPressed)) != 0) {
    *key = {0, kScanCtrlAt};  // Ctrl-@, the NUL key
    return KeyEventMeaning::kKey;
  }
  return KeyEventMeaning::kNothing;
}
