// The keyboard on Windows. A console gives key events (ReadConsoleInputW),
// which come as DOS keys (windows_keys.h), and tells of a change of its
// window's size among them; a pipe or a file gives the bytes a terminal
// sends, polled, since a pipe cannot be waited on together with an event.
#include "console/key_source.h"

#include <windows.h>

#include <algorithm>

#include "console/console_signals.h"
#include "console/windows_keys.h"

namespace {

// How often a pipe with nothing in it is looked at again.
constexpr DWORD kPipePollMs = 20;
constexpr DWORD kEventsPerRead = 64;

HANDLE Input() { return GetStdHandle(STD_INPUT_HANDLE); }

bool IsConsole(HANDLE in) {
  DWORD mode = 0;
  return GetConsoleMode(in, &mode) != 0;
}

// What is left of the wait, or kWaitForever.
DWORD Left(int timeoutMs, DWORD waited) {
  if (timeoutMs == kWaitForever) return INFINITE;
  return waited >= static_cast<DWORD>(timeoutMs) ? 0 : static_cast<DWORD>(timeoutMs) - waited;
}

// The events waiting, as keys for the decoder; false when there were none.
bool TakeConsoleEvents(HANDLE in, KeyDecoder* decoder, bool* ended, bool* resizedWindow) {
  DWORD waiting = 0;
  if (!GetNumberOfConsoleInputEvents(in, &waiting)) {
    *ended = true;
    return false;
  }
  if (waiting == 0) return false;
  INPUT_RECORD records[kEventsPerRead];
  DWORD got = 0;
  if (!ReadConsoleInputW(in, records, kEventsPerRead, &got)) {
    *ended = true;
    return false;
  }
  bool keys = false;
  for (DWORD i = 0; i < got; ++i) {
    if (records[i].EventType == WINDOW_BUFFER_SIZE_EVENT) *resizedWindow = true;
    if (records[i].EventType != KEY_EVENT) continue;
    const KEY_EVENT_RECORD& k = records[i].Event.KeyEvent;
    ConsoleKeyEvent event{k.bKeyDown != FALSE, k.wVirtualKeyCode, k.wVirtualScanCode,
                          static_cast<char16_t>(k.uChar.UnicodeChar), k.dwControlKeyState};
    Key key;
    switch (MeaningOfKeyEvent(event, &key)) {
      case KeyEventMeaning::kCtrlBreak:
        decoder->PutCtrlBreak();
        keys = true;
        break;
      case KeyEventMeaning::kKey:
        for (WORD n = 0; n < std::max<WORD>(k.wRepeatCount, 1); ++n) decoder->Put(key);
        keys = true;
        break;
      case KeyEventMeaning::kNothing:
        break;
    }
  }
  return keys;
}

KeyRead ReadConsoleKeys(HANDLE in, int timeoutMs, KeyDecoder* decoder) {
  DWORD started = GetTickCount();
  for (;;) {
    bool ended = false;
    bool resizedWindow = false;
    bool keys = TakeConsoleEvents(in, decoder, &ended, &resizedWindow);
    if (resizedWindow) NoteWindowResized();
    if (keys) return KeyRead::kRead;
    if (ended) return KeyRead::kEnded;
    if (resizedWindow) return KeyRead::kInterrupted;
    DWORD left = Left(timeoutMs, GetTickCount() - started);
    if (left == 0) return KeyRead::kNothing;
    HANDLE handles[2] = {in, static_cast<HANDLE>(SignalWakeEvent())};
    DWORD woke = WaitForMultipleObjects(handles[1] != nullptr ? 2 : 1, handles, FALSE, left);
    if (woke == WAIT_OBJECT_0 + 1) return KeyRead::kInterrupted;
    if (woke == WAIT_TIMEOUT) return KeyRead::kNothing;
    if (woke != WAIT_OBJECT_0) return KeyRead::kEnded;
    // Events came: a key up, a key down, or the mouse; read them.
  }
}

KeyRead ReadPipeBytes(HANDLE in, int timeoutMs, KeyDecoder* decoder) {
  DWORD waited = 0;
  for (;;) {
    DWORD available = 0;
    if (!PeekNamedPipe(in, nullptr, 0, nullptr, &available, nullptr)) return KeyRead::kEnded;  // the writer has gone
    if (available > 0) {
      char buffer[256];
      DWORD read = 0;
      if (!ReadFile(in, buffer, std::min<DWORD>(available, sizeof buffer), &read, nullptr) || read == 0) {
        return KeyRead::kEnded;
      }
      decoder->Feed(std::string_view(buffer, read));
      return KeyRead::kRead;
    }
    DWORD left = Left(timeoutMs, waited);
    if (left == 0) return KeyRead::kNothing;
    // Nothing yet: wait a little, ready for a note from the handler.
    DWORD slice = std::min(kPipePollMs, left);
    HANDLE wake = static_cast<HANDLE>(SignalWakeEvent());
    if (wake != nullptr) {
      if (WaitForSingleObject(wake, slice) == WAIT_OBJECT_0) return KeyRead::kInterrupted;
    } else {
      Sleep(slice);
    }
    waited += slice;
  }
}

}  // namespace

KeyRead ReadKeys(int timeoutMs, KeyDecoder* decoder) {
  HANDLE in = Input();
  if (IsConsole(in)) return ReadConsoleKeys(in, timeoutMs, decoder);
  if (GetFileType(in) == FILE_TYPE_PIPE) return ReadPipeBytes(in, timeoutMs, decoder);
  char buffer[256];
  DWORD read = 0;
  if (!ReadFile(in, buffer, sizeof buffer, &read, nullptr) || read == 0) return KeyRead::kEnded;
  decoder->Feed(std::string_view(buffer, read));
  return KeyRead::kRead;
}

// A pipe or a file holds no typed keys.
void DiscardTypedKeys() {
  HANDLE in = Input();
  if (IsConsole(in)) FlushConsoleInputBuffer(in);
}
