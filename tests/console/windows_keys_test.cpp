// The Windows console's keys: key events as the console gives them, turned
// into the DOS keys the programs read.
#include "console/windows_keys.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t kAlt = kLeftAltPressed;
// Windows reports AltGr as right Alt together with left Ctrl. Right Alt without Ctrl counts as
// plain Alt, as the Alt-X row shows.
constexpr uint32_t kAltGr = kRightAltPressed | kLeftCtrlPressed;

struct Case {
  const char* what;
  // Each row gives, in order: pressed or released, the virtual key code, the hardware scan code,
  // the UTF-16 character and the modifier flags.
  ConsoleKeyEvent event;
  KeyEventMeaning meaning;
  // Left empty in rows that give no key, where it is not compared.
  Key key;
};

TEST(WindowsKeys, KeyEventsGiveDosKeys) {
  // The DOS code is not always the hardware scan code. Alt-A keeps 30, which is 0x1E, but on the
  // digit row Alt adds 0x76: scan code 2 gives 0x78 and 11 gives 0x81. Plain Alt discards the
  // character, while AltGr keeps it, or '@' could not be typed on many keyboards. Some events
  // carry character 0 and must be told by the virtual key: Esc under wine, and Ctrl-Break with
  // code 0x03.
  const Case cases[] = {
      {"a", {true, 0x41, 30, u'a', 0}, KeyEventMeaning::kKey, {'a', 0}},
      {"F", {true, 0x46, 33, u'F', kShiftPressed}, KeyEventMeaning::kKey, {'F', 0}},
      {"a released", {false, 0x41, 30, u'a', 0}, KeyEventMeaning::kNothing, {}},
      {"Shift alone", {true, 0x10, 42, 0, kShiftPressed}, KeyEventMeaning::kNothing, {}},
      {"Esc as Windows gives it", {true, 0x1B, 1, 27, 0}, KeyEventMeaning::kKey, {27, 0}},
      {"Esc as wine gives it", {true, 0x1B, 1, 0, 0}, KeyEventMeaning::kKey, {27, 0}},
      {"Enter", {true, 0x0D, 28, 13, 0}, KeyEventMeaning::kKey, {13, 0}},
      {"Backspace", {true, 0x08, 14, 8, 0}, KeyEventMeaning::kKey, {8, 0}},
      {"F1", {true, 0x70, 59, 0, 0}, KeyEventMeaning::kKey, {0, kScanF1}},
      {"F10", {true, 0x79, 68, 0, 0}, KeyEventMeaning::kKey, {0, kScanF10}},
      {"F11", {true, 0x7A, 87, 0, 0}, KeyEventMeaning::kKey, {0, kScanF11}},
      {"F12", {true, 0x7B, 88, 0, 0}, KeyEventMeaning::kKey, {0, kScanF12}},
      {"Alt-F1 as F1", {true, 0x70, 59, 0, kAlt}, KeyEventMeaning::kKey, {0, kScanF1}},
      {"Left", {true, 0x25, 75, 0, 0}, KeyEventMeaning::kKey, {0, kScanLeft}},
      {"Ctrl-Right", {true, 0x27, 77, 0, kLeftCtrlPressed}, KeyEventMeaning::kKey, {0, kScanRight}},
      {"Up", {true, 0x26, 72, 0, 0}, KeyEventMeaning::kKey, {0, kScanUp}},
      {"Down", {true, 0x28, 80, 0, 0}, KeyEventMeaning::kKey, {0, kScanDown}},
      {"Home", {true, 0x24, 71, 0, 0}, KeyEventMeaning::kKey, {0, kScanHome}},
      {"End", {true, 0x23, 79, 0, 0}, KeyEventMeaning::kKey, {0, kScanEnd}},
      {"PgUp", {true, 0x21, 73, 0, 0}, KeyEventMeaning::kKey, {0, kScanPageUp}},
      {"PgDn", {true, 0x22, 81, 0, 0}, KeyEventMeaning::kKey, {0, kScanPageDown}},
      {"Ins", {true, 0x2D, 82, 0, 0}, KeyEventMeaning::kKey, {0, kScanInsert}},
      {"Del", {true, 0x2E, 83, 0, 0}, KeyEventMeaning::kKey, {0, kScanDelete}},
      {"Shift-Tab", {true, 0x09, 15, 9, kShiftPressed}, KeyEventMeaning::kKey, {0, kScanShiftTab}},
      {"Tab", {true, 0x09, 15, 9, 0}, KeyEventMeaning::kKey, {9, 0}},
      {"Alt-A", {true, 0x41, 30, u'a', kAlt}, KeyEventMeaning::kKey, {0, 0x1E}},
      {"Alt-X", {true, 0x58, 45, 0, kRightAltPressed}, KeyEventMeaning::kKey, {0, 0x2D}},
      {"Alt-1", {true, 0x31, 2, u'1', kAlt}, KeyEventMeaning::kKey, {0, 0x78}},
      {"Alt-0", {true, 0x30, 11, u'0', kAlt}, KeyEventMeaning::kKey, {0, 0x81}},
      {"Alt-=", {true, 0xBB, 13, u'=', kAlt}, KeyEventMeaning::kKey, {0, 0x83}},
      {"Alt alone", {true, 0x12, 56, 0, kAlt}, KeyEventMeaning::kNothing, {}},
      {"AltGr types its character", {true, 0x32, 3, u'@', kAltGr}, KeyEventMeaning::kKey, {'@', 0}},
      {"ø", {true, 0xDE, 40, u'\u00F8', 0}, KeyEventMeaning::kKey, {0x9B, 0}},
      {"Å", {true, 0xDD, 26, u'\u00C5', kShiftPressed}, KeyEventMeaning::kKey, {0x8F, 0}},
      {"a euro sign, not in the page", {true, 0x45, 18, u'\u20AC', kAltGr}, KeyEventMeaning::kNothing, {}},
      {"Ctrl-C", {true, 0x43, 46, 3, kLeftCtrlPressed}, KeyEventMeaning::kCtrlBreak, {}},
      {"Ctrl-Break", {true, 0x03, 70, 0, kLeftCtrlPressed}, KeyEventMeaning::kCtrlBreak, {}},
      {"Ctrl-@", {true, 0x32, 3, 0, kLeftCtrlPressed | kShiftPressed}, KeyEventMeaning::kKey, {0, kScanCtrlAt}},
      {"Ctrl-A", {true, 0x41, 30, 1, kLeftCtrlPressed}, KeyEventMeaning::kKey, {1, 0}},
  };
  for (const Case& c : cases) {
    // Starts from a value that no row expects, so a field the function forgets to set fails the
    // comparison and does not pass as a chance zero.
    Key key{0xEE, 0xEE};
    EXPECT_EQ(MeaningOfKeyEvent(c.event, &key), c.meaning) << c.what;
    // The key is compared only when the event means one; what the function leaves in it for a
    // released key or a Ctrl-Break is not fixed by this test.
    if (c.meaning == KeyEventMeaning::kKey) {
      EXPECT_EQ(key.character, c.key.character) << c.what;
      // Both halves count: a typed character must have scan code 0, and an extended key character
      // 0, since the program tells the two kinds apart by the zero.
      EXPECT_EQ(key.scan, c.key.scan) << c.what;
    }
  }
}

}  // namespace
