// The console both programs use: the screen renderer behind the console.h
// operations, the output buffer and its flushing, Ctrl-Break, the keyboard
// and the restore of the terminal at exit.
#include "console/console.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>

#include "console/break_signal.h"
#include "console/keyboard.h"
#include "console/quiet_write.h"
#include "console/screen_renderer.h"
#include "console/terminal_restore.h"
#include "platform/program_exit.h"

namespace {

constexpr int kOutputFd = STDOUT_FILENO;
constexpr size_t kFlushThreshold = 16384;
constexpr int kCtrlBreakExitCode = 255;

struct Console {
  explicit Console(RenderMode mode, int rows) : screen(mode, rows) {}
  ScreenRenderer screen;
  Keyboard keyboard{STDIN_FILENO};
  std::string restoreBytes;
  bool started = false;
};

// Made once and never freed: the exit routines may use it after static
// destructors would have run.
Console* console = nullptr;

Console& Get() {
  if (console == nullptr) console = new Console(RenderMode::kPlain, 0);
  return *console;
}

int TerminalRows(int fd) {
  struct winsize size;
  if (ioctl(fd, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_row;
}

void Flush() {
  Console& c = Get();
  c.screen.SyncCursor();
  std::string* pending = c.screen.Pending();
  if (pending->empty()) return;
  QuietWrite(kOutputFd, *pending);
  pending->clear();
}

// The signal path cannot build strings: keep its copy up to date whenever
// the terminal's state changes.
void NoteRestoreBytes() {
  Console& c = Get();
  std::string bytes = c.screen.RestoreSequence();
  if (bytes == c.restoreBytes) return;
  c.restoreBytes = bytes;
  SetRestoreBytes(bytes);
}

void FlushAndRestore() {
  Flush();
  RestoreTerminal();
}

[[noreturn]] void CtrlBreak() {
  Console& c = Get();
  c.keyboard.Discard();
  c.screen.WriteText("^C");
  c.screen.WriteLineEnd();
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
  bool terminal = isatty(kOutputFd);
  c.screen = ScreenRenderer(terminal ? RenderMode::kTerminal : RenderMode::kPlain,
                            terminal ? TerminalRows(kOutputFd) : 0);
  c.started = true;
  IgnoreBrokenPipes();
  InstallBreakSignal();
  c.keyboard.SetWakeFd(BreakWakeFd());
  InstallRestoreOnSignals();
  if (options.keyboard) EnterRawMode(STDIN_FILENO);
  NoteRestoreBytes();
  AddExitHook(FlushAndRestore);
  std::atexit(FlushAndRestore);  // also when main returns
}

void ClearScreen() {
  NoticeBreak();
  Get().screen.ClearScreen();
  NoteRestoreBytes();
}

void GotoXY(int column, int row) {
  NoticeBreak();
  Get().screen.GotoXY(column, row);
  NoteRestoreBytes();
}

void SetColour(int colour) {
  NoticeBreak();
  Get().screen.SetColour(colour);
  NoteRestoreBytes();
}

void WriteText(std::string_view text) {
  NoticeBreak();
  ScreenRenderer& screen = Get().screen;
  screen.WriteText(text);
  if (text.find('\n') != std::string_view::npos || screen.Pending()->size() >= kFlushThreshold) {
    Flush();
  }
}

void WriteChar(unsigned char c) { WriteText(std::string_view(reinterpret_cast<char*>(&c), 1)); }

void WriteLineEnd() {
  NoticeBreak();
  Get().screen.WriteLineEnd();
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
