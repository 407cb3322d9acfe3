// The console both programs use, on every system: the screen renderer
// behind the console.h operations, drawing on the terminal's bytes or the
// console's cells, the output buffer and its flushing, Ctrl-Break, the
// keyboard, painting the screen again after a stop or a change of the
// window, and the restore of the terminal at exit. Nothing here calls the
// operating system: that is terminal.h, key_source.h and console_signals.h.
#include "console/console.h"

#include <cstdlib>
#include <string>

#include "console/byte_display.h"
#include "common/phase_status.h"
#include "common/program_exit.h"
#include "console/console_signals.h"
#include "console/keyboard.h"
#include "console/screen_renderer.h"
#include "console/terminal.h"
#include "platform/standard_output.h"

namespace {

constexpr size_t kFlushThreshold = 16384;
constexpr int kCtrlBreakExitCode = 255;

// Where the screen is drawn while the window is too small to show it: the
// renderer's cells alone keep it, for the repaint.
class HiddenDisplay : public Display {
 public:
  void TakeScreen() override {}
  void Clear() override {}
  void ScrollUp() override {}
  void MoveCursor(int, int) override {}
  void SetColour(int) override {}
  void Glyph(unsigned char) override {}
  void Bell() override {}
  void FlowControl(unsigned char) override {}
  void Settle() override {}
  void Restart() override {}
  void ShowAlone(std::string_view) override {}
};

struct Console {
  // The bytes for a terminal, a file or a pipe; unused where the system's
  // console draws the cells itself.
  ByteDisplay bytes{RenderMode::kPlain};
  Display* display = &bytes;  // the bytes, or the console's cells
  HiddenDisplay hidden;
  ScreenRenderer screen{&bytes, RenderMode::kPlain};
  Keyboard keyboard;
  std::string restoreBytes;
  bool started = false;
  bool readsKeys = false;
  bool leaving = false;          // on the way out: writes never wait for the terminal
  bool ended = false;            // the exit routine ran
  bool windowTooSmall = false;   // the screen is kept, not shown, until the window is 80x25 again
};

// Made once and never freed: the exit routines may use it after static
// destructors would have run.
Console* console = nullptr;

Console& Get() {
  if (console == nullptr) console = new Console;
  return *console;
}

// The signal path cannot build strings: keep its copy up to date whenever
// the terminal's state changes.
void NoteRestoreBytes() {
  Console& c = Get();
  std::string restore = c.bytes.RestoreSequence();
  if (restore == c.restoreBytes) return;
  c.restoreBytes = restore;
  SetRestoreBytes(restore);
}

void Flush() {
  Console& c = Get();
  c.screen.SyncCursor();
  std::string* pending = c.bytes.Pending();
  if (pending->empty()) return;
  if (c.leaving) {
    WriteOutputNoWait(pending->data(), pending->size());
  } else {
    WriteOutput(*pending);
  }
  pending->clear();
}

void Repaint() {
  Get().screen.Repaint();
  NoteRestoreBytes();
  Flush();
}

// The screen shown, or kept in the cells alone until the window is 80x25
// again.
void ShowScreen(bool shown) {
  Console& c = Get();
  c.windowTooSmall = !shown;
  c.screen.SetDisplay(shown ? c.display : &c.hidden);
}

// A window smaller than the screen gets one line asking for 80x25 instead of
// a garbled screen; once it is large enough the screen comes back whole.
void FollowWindowSize() {
  Console& c = Get();
  int columns = 0;
  int rows = 0;
  ShowScreen(true);
  if (!TerminalSize(&columns, &rows)) {
    Repaint();
    return;
  }
  c.bytes.SetTerminalRows(rows);
  if (columns < kScreenColumns || rows < kScreenRows) {
    c.bytes.Pending()->clear();
    c.screen.ShowSizeRequest(columns, rows);
    Flush();
    ShowScreen(false);
    NoteRestoreBytes();
    return;
  }
  Repaint();
}

void FlushAndRestore() {
  Console& c = Get();
  if (c.ended) return;
  c.ended = true;
  c.leaving = true;
  if (c.windowTooSmall) {
    // The line asking for 80x25 goes with the program.
    ShowScreen(true);
    c.screen.ClearScreen();
  }
  Flush();
  RestoreTerminal();
}

// echoed: the terminal has shown the "^C" of the key typed already.
[[noreturn]] void CtrlBreak(bool echoed = false) {
  Console& c = Get();
  c.leaving = true;
  c.keyboard.Discard();
  if (!echoed) c.screen.WriteText("^C");
  c.screen.WriteLineEnd();
  Flush();
  ExitProgram(kCtrlBreakExitCode);
}

// With no input left there is no way to go on, nor to leave the viewer by
// Esc: the run ends as after Ctrl-Break, without the "^C".
[[noreturn]] void EndOfInput() {
  Get().leaving = true;
  Flush();
  ExitProgram(kCtrlBreakExitCode);
}

// What the signals asked for since the last look: Ctrl-Break ends the
// program; after a stop, or a change of the window's size, the screen is
// painted again.
void NoticeEvents() {
  if (TakeBreakRequest()) CtrlBreak(BreakTyped() && TerminalEchoesInterruptKey());
  Console& c = Get();
  bool resumed = TakeResumed();
  // In the foreground again without a SIGCONT (fg of a job that went on in
  // the background): the terminal is taken back as after one.
  if (!resumed && AwaitingForeground() && ResumeTerminal()) resumed = true;
  bool resized = TakeResized();
  if (!c.started || !(resumed || resized)) return;
  if (c.readsKeys) {
    FollowWindowSize();
  } else if (resumed) {
    Repaint();
  }
}

}  // namespace

void ConsoleStart(ConsoleOptions options) {
  Console& c = Get();
  if (c.started) return;
  Flush();  // whatever was written before the start went out plainly
  TerminalFacts facts = QueryTerminal();
  // A terminal that cannot place the cursor gets the plain text; a silent
  // console gives the terminal nothing, not even its restore.
  bool terminal = !options.silent && facts.outputIsTerminal && !facts.dumb;
  RenderMode mode = terminal ? RenderMode::kTerminal : RenderMode::kPlain;
  Display* cells = terminal ? ConsoleCells() : nullptr;
  if (cells == nullptr) {
    c.bytes = ByteDisplay(mode, ByteDisplayOptions{.terminalRows = terminal ? facts.rows : 0,
                                                   .charset = ChooseOutputCharset(terminal, facts.codeset),
                                                   .colours = !facts.noColour});
  }
  c.display = options.silent ? &c.hidden : cells != nullptr ? cells : &c.bytes;
  c.screen = ScreenRenderer(c.display, mode);
  c.started = true;
  c.readsKeys = options.keyboard;
  InstallConsoleSignals(options.keyboard ? HangupAction::kEndProgram : HangupAction::kKeepRunning);
  SetBreakCheck(ConsoleCheckBreak);  // waits inside the platform end on Ctrl-Break too
  if (options.keyboard) EnterRawMode();
  NoteRestoreBytes();
  AddExitHook(FlushAndRestore);
  std::atexit(FlushAndRestore);  // also when main returns
}

std::string FullScreenProblem() {
  TerminalFacts facts = QueryTerminal();
  if (!facts.inputIsTerminal || !facts.outputIsTerminal) {
    return std::string("standard input and output must be a ") + kTerminalNames.device;
  }
  if (facts.dumb) return "the terminal (TERM=dumb) cannot place the cursor";
  if (facts.columns > 0 && (facts.columns < kScreenColumns || facts.rows < kScreenRows)) {
    return std::string("the ") + kTerminalNames.window + " is " + std::to_string(facts.columns) + "x" +
           std::to_string(facts.rows) + ", and at least 80x25 is needed";
  }
  return {};
}

void WriteErrorLine(std::string_view text) { IgnoreResult(WriteStandardErrorLine(text)); }

void WriteFailureLine(std::string_view text) {
  Console& c = Get();
  if (c.display != &c.hidden && ErrorOutputIsTheScreen()) return;
  WriteErrorLine(text);
}

void ClearScreen() {
  NoticeEvents();
  Get().screen.ClearScreen();
  NoteRestoreBytes();
}

void GotoXY(int column, int row) {
  NoticeEvents();
  Get().screen.GotoXY(column, row);
  NoteRestoreBytes();
}

void SetColour(int colour) {
  NoticeEvents();
  Get().screen.SetColour(colour);
  NoteRestoreBytes();
}

void WriteText(std::string_view text) {
  NoticeEvents();
  Console& c = Get();
  c.screen.WriteText(text);
  if (text.find('\n') != std::string_view::npos || c.bytes.Pending()->size() >= kFlushThreshold) {
    Flush();
  }
}

void WriteChar(unsigned char c) { WriteText(std::string_view(reinterpret_cast<char*>(&c), 1)); }

void WriteLineEnd() {
  NoticeEvents();
  Get().screen.WriteLineEnd();
  Flush();
}

void WriteLine(std::string_view text) {
  WriteText(text);
  WriteLineEnd();
}

void ConsoleFlush() { Flush(); }

void ConsoleCheckBreak() {
  NoticeEvents();
  Console& c = Get();
  if (c.readsKeys && c.keyboard.Fill(/*wait=*/false) == KeyboardEvent::kCtrlBreak) CtrlBreak();
}

bool KeyPressed() {
  Flush();
  NoticeEvents();
  Console& c = Get();
  if (c.keyboard.Fill(/*wait=*/false) == KeyboardEvent::kCtrlBreak) CtrlBreak();
  NoticeEvents();
  return c.keyboard.HasKey();
}

unsigned char ReadKey() {
  Flush();
  Console& c = Get();
  for (;;) {
    NoticeEvents();
    if (c.keyboard.HasKey()) return c.keyboard.TakeByte();
    switch (c.keyboard.Fill(/*wait=*/true)) {
      case KeyboardEvent::kCtrlBreak: CtrlBreak();
      case KeyboardEvent::kInputEnded: EndOfInput();
      case KeyboardEvent::kNone: break;
    }
  }
}
