// The console both programs use, on Windows. On a console the DOS screen is
// drawn through the console API: the code-page-865 glyphs written as UTF-16
// with WriteConsoleW (right whatever the console's code page), the
// foreground colour set with SetConsoleTextAttribute over the background
// found at start, the cursor placed by the layer itself so that writing in
// column 80 moves to the next row and row 25 scrolls, as DOS does. Keys come
// from ReadConsoleInputW as DOS keys (windows_keys.h). Ctrl-C and Ctrl-Break
// reach a console control handler, which only notes them; the console acts
// at its next key read or screen write. When standard output is not a
// console (a file, a pipe, a scheduled task) the bytes are exactly those of
// the other systems' plain output (screen_renderer.h).
#include "console/console.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "common/program_exit.h"
#include "console/cp865_glyphs.h"
#include "console/key_decoder.h"
#include "console/key_source.h"
#include "console/keyboard.h"
#include "console/screen_renderer.h"
#include "console/windows_keys.h"

namespace {

constexpr int kCtrlBreakExitCode = 255;
constexpr size_t kFlushThreshold = 16384;
// How often a pipe with nothing in it is looked at again.
constexpr DWORD kPipePollMs = 20;
constexpr DWORD kEventsPerRead = 64;

// Ctrl-C and Ctrl-Break, noted by the control handler on its own thread.
volatile LONG breakRequested = 0;
HANDLE breakEvent = nullptr;  // set with the flag, to end a key wait early

// Ctrl-C and Ctrl-Break are only noted. Closing the console window, logging
// off or shutting down ends the process once this returns: the files a run
// must not leave go first (the console goes with the window).
BOOL WINAPI OnConsoleControl(DWORD type) {
  if (type == CTRL_C_EVENT || type == CTRL_BREAK_EVENT) {
    InterlockedExchange(&breakRequested, 1);
    if (breakEvent != nullptr) SetEvent(breakEvent);
    return TRUE;
  }
  RemoveDoomedFiles();
  return FALSE;
}

bool TakeBreakRequest() { return InterlockedExchange(&breakRequested, 0) != 0; }

// The DOS screen in the console window's top-left 80x25 cells.
class ConsoleScreen {
 public:
  // False when the handle is no console screen.
  bool Start(HANDLE out) {
    out_ = out;
    if (!GetConsoleMode(out_, &startMode_) || !GetConsoleScreenBufferInfo(out_, &start_)) return false;
    if (!GetConsoleCursorInfo(out_, &startCursor_)) startCursor_ = {25, TRUE};
    background_ = start_.wAttributes & 0xF0;
    attribute_ = start_.wAttributes;
    return true;
  }

  void Clear() {
    TakeScreen();
    WriteRun();
    CONSOLE_SCREEN_BUFFER_INFO info;
    SHORT width = kScreenColumns;
    SHORT height = kScreenRows;
    if (GetConsoleScreenBufferInfo(out_, &info)) {
      width = static_cast<SHORT>(std::max<int>(width, info.srWindow.Right - left_ + 1));
      height = static_cast<SHORT>(std::max<int>(height, info.srWindow.Bottom - top_ + 1));
    }
    for (SHORT row = 0; row < height; ++row) {
      COORD at = {left_, static_cast<SHORT>(top_ + row)};
      DWORD done = 0;
      FillConsoleOutputCharacterW(out_, L' ', static_cast<DWORD>(width), at, &done);
      FillConsoleOutputAttribute(out_, attribute_, static_cast<DWORD>(width), at, &done);
    }
    column_ = 1;
    row_ = 1;
  }

  void Goto(int column, int row) {
    if (column < 1 || column > kScreenColumns || row < 1 || row > kScreenRows) return;
    TakeScreen();
    WriteRun();
    column_ = column;
    row_ = row;
  }

  void Colour(int colour) {
    WriteRun();
    attribute_ = static_cast<WORD>(background_ | (colour & 0x0F));  // as DOS: the low four bits
    SetConsoleTextAttribute(out_, attribute_);
  }

  void Text(std::string_view text) {
    for (char c : text) Byte(static_cast<unsigned char>(c));
  }

  // Puts what waits on the screen and the console's cursor where the DOS one is.
  void Flush() {
    WriteRun();
    if (positioned_) SetConsoleCursorPosition(out_, Cell(column_, row_));
  }

  void Restore() {
    Flush();
    SetConsoleTextAttribute(out_, start_.wAttributes);
    SetConsoleMode(out_, startMode_);
    SetConsoleCursorInfo(out_, &startCursor_);
  }

 private:
  static constexpr unsigned char kBell = 7;
  static constexpr unsigned char kBackspace = 8;
  static constexpr unsigned char kLineFeed = 10;
  static constexpr unsigned char kCarriageReturn = 13;

  COORD Cell(int column, int row) const {
    return {static_cast<SHORT>(left_ + column - 1), static_cast<SHORT>(top_ + row - 1)};
  }

  // Before the first clear or position the text flows at the console's own
  // cursor and the console moves it; after that the layer does.
  void TakeScreen() {
    if (positioned_) return;
    positioned_ = true;
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (GetConsoleScreenBufferInfo(out_, &info)) {
      left_ = info.srWindow.Left;
      top_ = info.srWindow.Top;
    }
    // No wrap of the console's own: a glyph in column 80 of row 25 must
    // not scroll the buffer; the layer moves on and scrolls itself.
    SetConsoleMode(out_, ENABLE_PROCESSED_OUTPUT);
  }

  void Byte(unsigned char byte) {
    switch (byte) {
      case kBell:
        WriteRun();
        Write(L"\a");
        return;
      case kBackspace:
        if (!positioned_) {
          Write(L"\b");
        } else if (column_ > 1) {
          WriteRun();
          --column_;
        }
        return;
      case kCarriageReturn:
        if (!positioned_) {
          Write(L"\r");
        } else {
          WriteRun();
          column_ = 1;
        }
        return;
      case kLineFeed:
        LineFeed();
        return;
      default:
        Glyph(byte);
        return;
    }
  }

  void Glyph(unsigned char byte) {
    wchar_t glyph = static_cast<wchar_t>(Cp865Glyph(byte));
    if (!positioned_) {
      Write(std::wstring(1, glyph));
      return;
    }
    if (run_.empty()) {
      runColumn_ = column_;
      runRow_ = row_;
    }
    run_.push_back(glyph);
    if (++column_ > kScreenColumns) {
      WriteRun();
      column_ = 1;
      LineFeed();
    }
  }

  void LineFeed() {
    if (!positioned_) {
      Write(L"\n");
      return;
    }
    WriteRun();
    if (row_ < kScreenRows) {
      ++row_;
      return;
    }
    // Rows 2-25 move up one; row 25 is blanked in the current colours.
    SMALL_RECT rows = {left_, static_cast<SHORT>(top_ + 1), static_cast<SHORT>(left_ + Width() - 1),
                       static_cast<SHORT>(top_ + kScreenRows - 1)};
    SMALL_RECT clip = {left_, top_, rows.Right, rows.Bottom};
    CHAR_INFO fill;
    fill.Char.UnicodeChar = L' ';
    fill.Attributes = attribute_;
    ScrollConsoleScreenBufferW(out_, &rows, &clip, COORD{left_, top_}, &fill);
  }

  // The width scrolled: the window's, as a terminal scrolls whole rows.
  SHORT Width() const {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(out_, &info)) return kScreenColumns;
    return static_cast<SHORT>(std::max<int>(kScreenColumns, info.srWindow.Right - left_ + 1));
  }

  void WriteRun() {
    if (run_.empty()) return;
    SetConsoleCursorPosition(out_, Cell(runColumn_, runRow_));
    Write(run_);
    run_.clear();
  }

  void Write(const std::wstring& text) {
    DWORD written = 0;
    WriteConsoleW(out_, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  }

  HANDLE out_ = INVALID_HANDLE_VALUE;
  DWORD startMode_ = 0;
  CONSOLE_SCREEN_BUFFER_INFO start_{};
  CONSOLE_CURSOR_INFO startCursor_{};
  WORD background_ = 0;
  WORD attribute_ = 0;
  SHORT left_ = 0;  // the DOS screen's top-left cell in the buffer
  SHORT top_ = 0;
  bool positioned_ = false;
  int column_ = 1;
  int row_ = 1;
  std::wstring run_;  // glyphs waiting to be written from (runColumn_, runRow_)
  int runColumn_ = 1;
  int runRow_ = 1;
};

// Keys from a pipe or a file come as the bytes a terminal sends; the
// portable Keyboard decodes them, and reads them through these two.
KeyRead ReadPipeBytes(HANDLE in, int timeoutMs, char* buffer, size_t size, size_t* got) {
  DWORD waited = 0;
  for (;;) {
    DWORD available = 0;
    if (!PeekNamedPipe(in, nullptr, 0, nullptr, &available, nullptr)) return KeyRead::kEnded;  // the writer has gone
    if (available > 0) {
      DWORD read = 0;
      if (!ReadFile(in, buffer, std::min<DWORD>(available, static_cast<DWORD>(size)), &read, nullptr) || read == 0) {
        return KeyRead::kEnded;
      }
      *got = read;
      return KeyRead::kRead;
    }
    if (timeoutMs == 0 || (timeoutMs != kWaitForever && waited >= static_cast<DWORD>(timeoutMs))) {
      return KeyRead::kNothing;
    }
    // Nothing yet: wait a little, ready for a note from the handler.
    DWORD slice = timeoutMs == kWaitForever ? kPipePollMs
                                            : std::min<DWORD>(kPipePollMs, static_cast<DWORD>(timeoutMs) - waited);
    if (breakEvent != nullptr) {
      if (WaitForSingleObject(breakEvent, slice) == WAIT_OBJECT_0) return KeyRead::kInterrupted;
    } else {
      Sleep(slice);
    }
    waited += slice;
  }
}

}  // namespace

KeyRead ReadKeyBytes(int timeoutMs, char* buffer, size_t size, size_t* got) {
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  if (GetFileType(in) == FILE_TYPE_PIPE) return ReadPipeBytes(in, timeoutMs, buffer, size, got);
  DWORD read = 0;
  if (!ReadFile(in, buffer, static_cast<DWORD>(size), &read, nullptr) || read == 0) return KeyRead::kEnded;
  *got = read;
  return KeyRead::kRead;
}

void DiscardTypedKeys() {}  // a pipe or a file holds no typed keys

namespace {

// The keyboard: key events of a console, or the bytes of a pipe or a file,
// handed out one byte at a time as a DOS program reads them.
class WindowsKeyboard {
 public:
  void Start(HANDLE in, bool raw) {
    in_ = in;
    console_ = GetConsoleMode(in_, &startMode_);
    // No line editing, no echo, and Ctrl-C as a key event (Ctrl-Break
    // still goes to the control handler).
    if (console_ && raw && SetConsoleMode(in_, 0)) raw_ = true;
  }

  void Restore() {
    if (raw_) SetConsoleMode(in_, startMode_);
    raw_ = false;
  }

  bool HasKey() const { return keys_.HasKey(); }
  // The program reads keys from the console (Ctrl-C is one of them).
  bool Raw() const { return raw_; }

  unsigned char TakeByte() { return keys_.TakeByte(); }

  void Discard() {
    keys_.Discard();
    if (console_) FlushConsoleInputBuffer(in_);
  }

  // Reads what has arrived; with wait set, until there is a key, a
  // Ctrl-Break, the end of input or a note from the control handler.
  KeyboardEvent Fill(bool wait) { return console_ ? FillFromConsole(wait) : keys_.Fill(wait); }

 private:
  KeyboardEvent FillFromConsole(bool wait) {
    for (;;) {
      DWORD waiting = 0;
      if (!GetNumberOfConsoleInputEvents(in_, &waiting)) return KeyboardEvent::kInputEnded;
      if (waiting > 0) {
        INPUT_RECORD records[kEventsPerRead];
        DWORD got = 0;
        if (!ReadConsoleInputW(in_, records, kEventsPerRead, &got)) return KeyboardEvent::kInputEnded;
        for (DWORD i = 0; i < got; ++i) {
          if (records[i].EventType != KEY_EVENT) continue;
          const KEY_EVENT_RECORD& k = records[i].Event.KeyEvent;
          ConsoleKeyEvent event{k.bKeyDown != FALSE, k.wVirtualKeyCode, k.wVirtualScanCode,
                                static_cast<char16_t>(k.uChar.UnicodeChar), k.dwControlKeyState};
          Key key;
          switch (MeaningOfKeyEvent(event, &key)) {
            case KeyEventMeaning::kCtrlBreak: return KeyboardEvent::kCtrlBreak;
            case KeyEventMeaning::kKey:
              for (WORD n = 0; n < std::max<WORD>(k.wRepeatCount, 1); ++n) keys_.Put(key);
              break;
            case KeyEventMeaning::kNothing: break;
          }
        }
        continue;  // more may have come meanwhile
      }
      if (HasKey() || !wait) return KeyboardEvent::kNone;
      HANDLE handles[2] = {in_, breakEvent};
      DWORD woke = WaitForMultipleObjects(breakEvent != nullptr ? 2 : 1, handles, FALSE, INFINITE);
      if (woke == WAIT_OBJECT_0 + 1) return KeyboardEvent::kNone;
      if (woke != WAIT_OBJECT_0) return KeyboardEvent::kInputEnded;
    }
  }

  HANDLE in_ = INVALID_HANDLE_VALUE;
  bool console_ = false;
  bool raw_ = false;
  DWORD startMode_ = 0;
  Keyboard keys_;  // the console's key events, or the bytes of a pipe or a file, decoded
};

struct Console {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  bool onScreen = false;            // standard output is a console
  ConsoleScreen screen;
  ScreenRenderer plain{RenderMode::kPlain};
  bool outputGone = false;
  WindowsKeyboard keyboard;
  bool started = false;
};

// Made once and never freed: the exit routines may use it after static
// destructors would have run.
Console* console = nullptr;

Console& Get() {
  if (console == nullptr) console = new Console;
  return *console;
}

// Plain output: a failed write (a closed pipe) loses the output, nothing more.
void WritePlain(Console& c) {
  std::string* pending = c.plain.Pending();
  const char* data = pending->data();
  size_t left = pending->size();
  while (left > 0 && !c.outputGone) {
    DWORD written = 0;
    if (!WriteFile(c.out, data, static_cast<DWORD>(left), &written, nullptr) || written == 0) {
      c.outputGone = true;
      break;
    }
    data += written;
    left -= written;
  }
  pending->clear();
}

void Flush() {
  Console& c = Get();
  if (c.onScreen) {
    c.screen.Flush();
  } else {
    WritePlain(c);
  }
}

void FlushAndRestore() {
  Console& c = Get();
  if (c.onScreen) {
    c.screen.Restore();
  } else {
    WritePlain(c);
  }
  c.keyboard.Restore();
}

void Text(std::string_view text) {
  Console& c = Get();
  if (c.onScreen) {
    c.screen.Text(text);
  } else {
    c.plain.WriteText(text);
  }
}

[[noreturn]] void CtrlBreak() {
  Console& c = Get();
  c.keyboard.Discard();
  Text("^C\r\n");
  Flush();
  ExitProgram(kCtrlBreakExitCode);
}

// With no input left there is no way to go on, nor to leave the viewer by
// Esc: the run ends as after Ctrl-Break, without the "^C".
[[noreturn]] void EndOfInput() {
  Flush();
  ExitProgram(kCtrlBreakExitCode);
}

void NoticeBreak() {
  if (TakeBreakRequest()) CtrlBreak();
}

}  // namespace

void ConsoleStart(ConsoleOptions options) {
  Console& c = Get();
  if (c.started) return;
  Flush();  // whatever was written before the start went out plainly
  c.started = true;
  c.onScreen = c.screen.Start(c.out);
  c.keyboard.Start(GetStdHandle(STD_INPUT_HANDLE), options.keyboard);
  breakEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  SetConsoleCtrlHandler(OnConsoleControl, TRUE);
  SetBreakCheck(NoticeBreak);  // waits inside the platform end on Ctrl-Break too
  AddExitHook(FlushAndRestore);
  std::atexit(FlushAndRestore);  // also when main returns
}

// The console's window must hold the DOS screen; its size is read now, and
// a window made smaller later is the sysop's to widen again.
std::string FullScreenProblem() {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleMode(in, &mode) || !GetConsoleMode(out, &mode) || !GetConsoleScreenBufferInfo(out, &info)) {
    return "standard input and output must be a console";
  }
  int columns = info.srWindow.Right - info.srWindow.Left + 1;
  int rows = info.srWindow.Bottom - info.srWindow.Top + 1;
  if (columns < kScreenColumns || rows < kScreenRows) {
    return "the console window is " + std::to_string(columns) + "x" + std::to_string(rows) +
           ", and at least 80x25 is needed";
  }
  return {};
}

// A line of Windows text: CR LF.
void WriteErrorLine(std::string_view text) {
  std::string line = std::string(text) + "\r\n";
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

// A Ctrl-C typed as a key counts too; the other keys read meanwhile wait.
void ConsoleCheckBreak() {
  NoticeBreak();
  Console& c = Get();
  if (c.keyboard.Raw() && c.keyboard.Fill(/*wait=*/false) == KeyboardEvent::kCtrlBreak) CtrlBreak();
}

void ClearScreen() {
  NoticeBreak();
  Console& c = Get();
  if (c.onScreen) c.screen.Clear();
}

void GotoXY(int column, int row) {
  NoticeBreak();
  Console& c = Get();
  if (c.onScreen) c.screen.Goto(column, row);
}

void SetColour(int colour) {
  NoticeBreak();
  Console& c = Get();
  if (c.onScreen) c.screen.Colour(colour);
}

void WriteText(std::string_view text) {
  NoticeBreak();
  Text(text);
  Console& c = Get();
  if (text.find('\n') != std::string_view::npos || c.plain.Pending()->size() >= kFlushThreshold) Flush();
}

void WriteChar(unsigned char c) { WriteText(std::string_view(reinterpret_cast<char*>(&c), 1)); }

void WriteLineEnd() {
  NoticeBreak();
  Text("\r\n");
  Flush();
}

void WriteLine(std::string_view text) {
  WriteText(text);
  WriteLineEnd();
}

void ConsoleFlush() { Flush(); }

bool KeyPressed() {
  Flush();
  NoticeBreak();
  Console& c = Get();
  if (c.keyboard.Fill(/*wait=*/false) == KeyboardEvent::kCtrlBreak) CtrlBreak();
  NoticeBreak();
  return c.keyboard.HasKey();
}

unsigned char ReadKey() {
  Flush();
  Console& c = Get();
  for (;;) {
    NoticeBreak();
    if (c.keyboard.HasKey()) return c.keyboard.TakeByte();
    switch (c.keyboard.Fill(/*wait=*/true)) {
      case KeyboardEvent::kCtrlBreak: CtrlBreak();
      case KeyboardEvent::kInputEnded: EndOfInput();
      case KeyboardEvent::kNone: break;
    }
  }
}
