// The console's terminal on Windows. On a console the DOS screen is drawn as
// cells through the console API: the code-page-865 glyphs written as UTF-16
// with WriteConsoleW (right whatever the console's code page), the
// foreground colour set with SetConsoleTextAttribute over the background
// found at start, the cursor placed by the renderer, the console's own wrap
// at the window's edge turned off. When standard output is not a console (a
// file, a pipe, a scheduled task) it takes the plain bytes, written as they
// are; a failed write (a closed pipe) loses the output, nothing more.
#include "console/terminal.h"

#include <windows.h>

#include <algorithm>
#include <string>

#include "console/cp865_glyphs.h"
#include "console/screen_size.h"

namespace {

HANDLE Output() { return GetStdHandle(STD_OUTPUT_HANDLE); }
HANDLE Input() { return GetStdHandle(STD_INPUT_HANDLE); }

bool WindowSize(HANDLE out, int* columns, int* rows) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(out, &info)) return false;
  *columns = info.srWindow.Right - info.srWindow.Left + 1;
  *rows = info.srWindow.Bottom - info.srWindow.Top + 1;
  return true;
}

// The DOS screen in the console window's top-left 80x25 cells. Glyphs
// wait in a run and go out together, at the run's first cell, whenever the
// cursor or the colour changes and when the drawing settles.
class CellDisplay : public Display {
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

  // Before the screen is taken the text flows at the console's own cursor,
  // and the console moves and wraps it.
  void TakeScreen() override {
    WriteRun();
    positioned_ = true;
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (GetConsoleScreenBufferInfo(out_, &info)) {
      left_ = info.srWindow.Left;
      top_ = info.srWindow.Top;
    }
    // No wrap of the console's own: a glyph in column 80 of row 25 must not
    // scroll the buffer; the renderer moves on and scrolls itself.
    SetConsoleMode(out_, ENABLE_PROCESSED_OUTPUT);
  }

  // The whole window, as a terminal clears all of its rows.
  void Clear() override {
    WriteRun();
    SHORT width = Width();
    SHORT height = kScreenRows;
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (GetConsoleScreenBufferInfo(out_, &info)) {
      height = static_cast<SHORT>(std::max<int>(height, info.srWindow.Bottom - top_ + 1));
    }
    for (SHORT row = 0; row < height; ++row) {
      COORD at = {left_, static_cast<SHORT>(top_ + row)};
      DWORD done = 0;
      FillConsoleOutputCharacterW(out_, L' ', static_cast<DWORD>(width), at, &done);
      FillConsoleOutputAttribute(out_, attribute_, static_cast<DWORD>(width), at, &done);
    }
    MoveCursor(1, 1);
  }

  // Rows 2-25 move up one; row 25 is blanked in the current colours.
  void ScrollUp() override {
    WriteRun();
    SMALL_RECT rows = {left_, static_cast<SHORT>(top_ + 1), static_cast<SHORT>(left_ + Width() - 1),
                       static_cast<SHORT>(top_ + kScreenRows - 1)};
    SMALL_RECT clip = {left_, top_, rows.Right, rows.Bottom};
    CHAR_INFO fill;
    fill.Char.UnicodeChar = L' ';
    fill.Attributes = attribute_;
    ScrollConsoleScreenBufferW(out_, &rows, &clip, COORD{left_, top_}, &fill);
    MoveCursor(1, kScreenRows);
  }

  void MoveCursor(int column, int row) override {
    WriteRun();
    column_ = column;
    row_ = row;
  }

  void SetColour(int colour) override {
    WORD attribute = colour < 0 ? start_.wAttributes : static_cast<WORD>(background_ | colour);
    if (attribute == attribute_) return;
    WriteRun();
    attribute_ = attribute;
    SetConsoleTextAttribute(out_, attribute_);
  }

  void Glyph(unsigned char byte) override {
    if (run_.empty()) {
      runColumn_ = column_;
      runRow_ = row_;
    }
    run_.push_back(static_cast<wchar_t>(Cp865Glyph(byte)));
    ++column_;
  }

  void Bell() override { Flow(L'\a'); }

  void FlowControl(unsigned char byte) override { Flow(static_cast<wchar_t>(byte)); }

  void Settle() override {
    WriteRun();
    if (positioned_) SetConsoleCursorPosition(out_, Cell(column_, row_));
  }

  void Restart() override {}

  void ShowAlone(std::string_view text) override {
    SetColour(-1);
    Clear();
    for (char c : text) Glyph(static_cast<unsigned char>(c));
    Settle();
  }

  void Restore() {
    Settle();
    SetConsoleTextAttribute(out_, start_.wAttributes);
    SetConsoleMode(out_, startMode_);
    SetConsoleCursorInfo(out_, &startCursor_);
  }

 private:
  COORD Cell(int column, int row) const {
    return {static_cast<SHORT>(left_ + column - 1), static_cast<SHORT>(top_ + row - 1)};
  }

  // The bell rings where it stands; before the screen is taken BS, CR and LF
  // move the console's own cursor.
  void Flow(wchar_t c) {
    WriteRun();
    Write(std::wstring(1, c));
  }

  // The width cleared and scrolled: the window's, as a terminal clears and
  // scrolls whole rows.
  SHORT Width() const {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(out_, &info)) return kScreenColumns;
    return static_cast<SHORT>(std::max<int>(kScreenColumns, info.srWindow.Right - left_ + 1));
  }

  void WriteRun() {
    if (run_.empty()) return;
    if (positioned_) SetConsoleCursorPosition(out_, Cell(runColumn_, runRow_));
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
  int column_ = 1;  // the cursor, in the DOS screen's cells
  int row_ = 1;
  std::wstring run_;  // glyphs waiting to be written from (runColumn_, runRow_)
  int runColumn_ = 1;
  int runRow_ = 1;
};

CellDisplay* cells = nullptr;  // made once, on a console; never freed
bool outputGone = false;
bool rawActive = false;
DWORD inputModeAtStart = 0;

}  // namespace

TerminalFacts QueryTerminal() {
  TerminalFacts facts;
  DWORD mode = 0;
  facts.inputIsTerminal = GetConsoleMode(Input(), &mode) != 0;
  facts.outputIsTerminal = GetConsoleMode(Output(), &mode) != 0 && WindowSize(Output(), &facts.columns, &facts.rows);
  return facts;
}

const TerminalNames kTerminalNames = {"console", "console window"};

Display* ConsoleCells() {
  if (cells == nullptr) {
    auto* made = new CellDisplay;
    if (!made->Start(Output())) {
      delete made;
      return nullptr;
    }
    cells = made;
  }
  return cells;
}

bool TerminalSize(int* columns, int* rows) { return WindowSize(Output(), columns, rows); }

void WriteOutput(std::string_view bytes) {
  const char* data = bytes.data();
  size_t left = bytes.size();
  while (left > 0 && !outputGone) {
    DWORD written = 0;
    if (!WriteFile(Output(), data, static_cast<DWORD>(left), &written, nullptr) || written == 0) {
      outputGone = true;
      break;
    }
    data += written;
    left -= written;
  }
}

// No signal stops a write here.
void WriteOutputNoWait(const char* bytes, size_t size) { WriteOutput(std::string_view(bytes, size)); }

bool TerminalEchoesInterruptKey() { return false; }

bool ErrorOutputIsTheScreen() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) && GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode);
}

// No line editing, no echo, Ctrl-C as a key event (Ctrl-Break still goes to
// the control handler), and the window's size changes as events.
bool EnterRawMode() {
  if (!GetConsoleMode(Input(), &inputModeAtStart) || !SetConsoleMode(Input(), ENABLE_WINDOW_INPUT)) return false;
  rawActive = true;
  return true;
}

void RestoreTerminal() {
  if (cells != nullptr) cells->Restore();
  if (rawActive) SetConsoleMode(Input(), inputModeAtStart);
  rawActive = false;
}

// A Windows program is never stopped and continued.
bool ResumeTerminal() { return true; }

bool AwaitingForeground() { return false; }

// The restore is made through the console API.
void SetRestoreBytes(std::string_view) {}
