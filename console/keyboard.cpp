// Reading keys from the key source without hanging or spinning.
#include "console/keyboard.h"

#include "console/key_source.h"

namespace {

// Long enough for the rest of a sequence to arrive over a slow link, short
// enough that a lone Esc feels immediate.
constexpr int kEscTimeoutMs = 50;

}  // namespace

KeyboardEvent Keyboard::Fill(bool wait) {
  // Without waiting: one look at what has arrived, but a sequence begun is
  // still read to its end or to its timeout, so the answer is exact.
  bool looked = false;
  while (!HasKey()) {
    if (ended_) {
      decoder_.TimeoutExpired();  // a held ESC is the Esc key
      return HasKey() ? KeyboardEvent::kNone : KeyboardEvent::kInputEnded;
    }
    bool pending = decoder_.Pending();
    if (!wait && looked && !pending) return KeyboardEvent::kNone;
    looked = true;
    switch (ReadKeys(pending ? kEscTimeoutMs : wait ? kWaitForever : 0, &decoder_)) {
      case KeyRead::kRead:
        if (decoder_.TakeCtrlBreak()) return KeyboardEvent::kCtrlBreak;
        break;
      case KeyRead::kNothing:
        if (pending) decoder_.TimeoutExpired();
        break;
      case KeyRead::kInterrupted:
        return KeyboardEvent::kNone;
      case KeyRead::kEnded:
        ended_ = true;
        break;
    }
  }
  return KeyboardEvent::kNone;
}

unsigned char Keyboard::TakeByte() {
  if (hasScan_) {
    hasScan_ = false;
    return scan_;
  }
  Key key = decoder_.TakeKey();
  if (key.character == 0) {
    hasScan_ = true;
    scan_ = key.scan;
  }
  return key.character;
}

void Keyboard::Discard() {
  decoder_.Reset();
  hasScan_ = false;
  DiscardTypedKeys();
}
