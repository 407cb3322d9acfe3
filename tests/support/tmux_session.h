// A private tmux server as the terminal of the end-to-end tests of the
// full-screen viewer: one pane of exactly 80x25 on its own socket with its
// own configuration, keys sent as a user types them, and the screen read back
// cell by cell with its colours.
#ifndef KW_TESTS_SUPPORT_TMUX_SESSION_H_
#define KW_TESTS_SUPPORT_TMUX_SESSION_H_

#include <functional>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

// The terminal's own colour: no colour was set for the cell.
constexpr int kTerminalColour = -1;

struct ScreenCell {
  std::string glyph = " ";          // one character, as UTF-8
  int colour = kTerminalColour;     // foreground, as a DOS colour number 0-15
  int background = kTerminalColour; // background, as a DOS colour number 0-15
};

// The pane's 80x25 cells, read from capture-pane's text with colour changes.
// Blank cells lose their colours in a capture, so only the colours of
// non-blank cells mean anything.
class ScreenImage {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;
  // Sentinel of ColourOf for a span whose non-blank cells differ in colour.
  static constexpr int kMixedColours = -2;

  ScreenImage();
  static ScreenImage Parse(const std::string& capture);

  // Positions count from (1,1) at the top left; outside the screen: a blank.
  const ScreenCell& At(int column, int row) const;
  // The glyphs of a row, trailing blanks dropped.
  std::string Row(int row) const;
  // The glyphs of length cells from a position on the same row.
  std::string Text(int column, int row, int length) const;
  // The one colour of the non-blank cells of a span, kMixedColours when they
  // differ, kTerminalColour when none is set (or the span is blank).
  int ColourOf(int column, int row, int length) const;
  // True when any row holds the text.
  bool Contains(const std::string& text) const;
  // Every row numbered, for failure messages.
  std::string Dump() const;

 private:
  std::vector<std::vector<ScreenCell>> cells_;
};

class TmuxSession {
 public:
  // False when no tmux is installed; tests then skip.
  static bool Available();

  TmuxSession();
  ~TmuxSession();  // kills the server and removes its socket
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // Starts the server with one 80x25 pane that runs the shell command line in
  // the directory under a UTF-8 locale, with the extra "NAME=value" settings.
  // Everything the command writes to the terminal is logged from its first
  // byte on. The pane stays open after the command, which WaitForExit notices.
  bool Start(const std::string& command, const std::string& directory,
             const std::vector<std::string>& environment = {});

  // Keys by tmux's names ("Escape", "F1", "Up", "f"), one after another.
  bool SendKeys(const std::vector<std::string>& keys);
  // Text typed literally, byte for byte.
  bool SendText(const std::string& text);

  // Makes the pane's window that size, as a user dragging its frame would.
  bool Resize(int columns, int rows);

  ScreenImage Screen();
  // The cursor, from (1,1).
  bool Cursor(int* column, int* row);

  // Polls the screen about every 20 ms until it satisfies the test, for at
  // most boundMs. The last screen read is kept for failure messages.
  bool WaitFor(const std::function<bool(const ScreenImage&)>& ready, int boundMs = 5000);
  bool WaitForText(const std::string& text, int boundMs = 5000);
  // The command's exit code once it has ended; -1 if it has not within the bound.
  int WaitForExit(int boundMs = 5000);

  // The bytes the command has written to the terminal so far; a growing
  // count shows that it drew something, even when the screen looks the same.
  size_t OutputSize() const;
  std::string Output() const;

  const ScreenImage& lastScreen() const { return lastScreen_; }
  // What went wrong in the last failed tmux command.
  const std::string& error() const { return error_; }

 private:
  bool Tmux(const std::vector<std::string>& args, std::string* output = nullptr);

  TempDir dir_;  // configuration, start gate, output log, exit-code file
  std::string socketName_;
  std::string socketPath_;
  std::string error_;
  bool started_ = false;
  ScreenImage lastScreen_;
};

#endif  // KW_TESTS_SUPPORT_TMUX_SESSION_H_
