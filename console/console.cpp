// The console both programs use: the screen renderer behind the console.h
// operations, the output buffer and its flushing, Ctrl-Break, the keyboard,
// painting the screen again after a stop or a change of the window, and the
// restore of the terminal at exit. Nothing here calls the operating system:
// that is terminal.h, key_source.h and console_signals.h.
#include "console/console.h"

#include <cstdlib>
#include <string>

#include "console/console_signals.h"
#include "console/keyboard.h"
#include "console/screen_renderer.h"
#include "console/terminal.h"
#include "platform/program_exit.h"

namespace {

constexpr size_t kFlushThreshold = 16384;
constexpr int kCtrlBreakExitCode = 255;

struct Console {
  ScreenRenderer screen{RenderMode::kPlain};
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
  std::string bytes = c.screen.RestoreSequence();
  if (bytes == c.restoreBytes) return;
  c.restoreBytes = bytes;
  SetRestoreBytes(bytes);
}

void Flush() {
  Console& c = Get();
  c.screen.SyncCursor();
  std::string* pending = c.screen.Pending();
  if (pending->empty()) return;
  if (c.windowTooSmall) {
    // The cells hold it all for the repaint.
  } else if (c.leaving) {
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

// A window smaller than the screen gets one line asking for 80x25 instead of
// a garbled screen; once it is large enough the screen comes back whole.
void FollowWindowSize() {
  Console& c = Get();
  int columns = 0;
  int rows = 0;
  if (!TerminalSize(&columns, &rows)) {
    c.windowTooSmall = false;
    Repaint();
    return;
  }
  c.screen.SetTerminalRows(rows);
  if (columns < kScreenColumns || rows < kScreenRows) {
    c.windowTooSmall = false;
    c.screen.Pending()->clear();
    c.screen.ShowSizeRequest(columns, rows);
    Flush();
    c.windowTooSmall = true;
    NoteRestoreBytes();
    return;
  }
  c.windowTooSmall = false;
  Repaint();
}

void FlushAndRestore() {
  Console& c = Get();
  if (c.ended) return;
  c.ended = true;
  c.leaving = true;
  if (c.windowTooSmall) {
    // The line asking for 80x25 goes with the program.
    c.windowTooSmall = false;
    c.screen.Pending()->clear();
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
  // A terminal that cannot place the cursor gets the plain text.
  bool terminal = facts.outputIsTerminal && !facts.dumb;
  c.screen = ScreenRenderer(terminal ? RenderMode::kTerminal : RenderMode::kPlain,
                            RenderOptions{.terminalRows = terminal ? facts.rows : 0,
                                          .charset = ChooseOutputCharset(terminal, facts.codeset),
                                          .colours = !facts.noColour});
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
    return "standard input and output must be a terminal";
  }
  if (facts.dumb) return "the terminal (TERM=dumb) cannot place the cursor";
  if (facts.columns > 0 && (facts.columns < kScreenColumns || facts.rows < kScreenRows)) {
    return "the terminal is " + std::to_string(facts.columns) + "x" + std::to_string(facts.rows) +
           ", and at least 80x25 is needed";
  }
  return {};
}

void WriteErrorLine(std::string_view text) {
  WriteErrorOutput(std::string(text) + "\n");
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
  ScreenRenderer& screen = Get().screen;
  screen.WriteText(text);
  if (text.find('\n') != std::string_view::npos || screen.Pending()->size() >= kFlushThreshold) {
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
