// A private tmux server as the terminal of the end-to-end tests.
#include "tests/support/tmux_session.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

// Runs a command in a tmux server of its own and reads the screen back as cells with DOS colour
// numbers. A session's commands go through TmuxSession::Tmux to RunCollecting, which spawns the
// tmux client and gathers both of its output streams. Start has to succeed before keys, captures
// and waits have a pane to work on; it holds the command at a FIFO until the output log is
// attached. Screen passes the captured text to ScreenImage::Parse, which follows the colour
// changes in a Rendition. WaitFor polls Screen, while WaitForExit, OutputSize and Output read
// files in the session's temporary directory without asking tmux.
extern char** environ;

namespace {

constexpr const char kSessionName[] = "kw";

// Without a status line the pane is the whole 25 rows; escape-time 0 keeps
// tmux from holding back a lone Esc; exit-empty off keeps a server that is
// shutting down from failing the next test's new-session.
constexpr const char kConfig[] =
    "set -g status off\n"
    "set -sg escape-time 0\n"
    "set -g exit-empty off\n"
    "set -g default-shell /bin/sh\n"
    "set -g default-terminal screen\n"
    "set -g remain-on-exit off\n";

// The environment of every tmux command: a UTF-8 locale, so that the glyphs
// come back as UTF-8, and no trace of an enclosing tmux.
std::vector<std::string> TmuxEnvironment() {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry = *e;
    std::string name = entry.substr(0, entry.find('='));
    // The inherited locale entries are dropped, not just followed by new ones, because a lookup in
    // an environment with duplicates usually finds the first.
    if (name == "TMUX" || name == "TMUX_PANE" || name == "LANG" || name == "LC_ALL" ||
        name == "LC_CTYPE") {
      continue;
    }
    env.push_back(entry);
  }
  env.push_back("LANG=C.UTF-8");
  env.push_back("LC_ALL=C.UTF-8");
  return env;
}

// Runs a program found on PATH with standard input closed; its standard
// output and standard error are collected.
bool RunCollecting(const std::vector<std::string>& argv, std::string* out, std::string* err) {
  int outPipe[2];
  int errPipe[2];
  // Close-on-exec leaves the child only the copies made by dup2 below. A stray writing end
  // inherited by a long-lived tmux server would keep the read loop from ever seeing the end.
  if (pipe2(outPipe, O_CLOEXEC) != 0) return false;
  if (pipe2(errPipe, O_CLOEXEC) != 0) {
    close(outPipe[0]);
    close(outPipe[1]);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);

  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<std::string> envStrings = TmuxEnvironment();
  std::vector<char*> env;
  // These pointers reach into envStrings, which must stay unchanged until the spawn call has
  // returned.
  for (std::string& e : envStrings) env.push_back(e.data());
  env.push_back(nullptr);

  pid_t pid;
  int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent gives up its writing ends, so that each pipe reports its end once the child's side
  // is closed.
  close(outPipe[1]);
  close(errPipe[1]);
  if (spawned != 0) {
    close(outPipe[0]);
    close(errPipe[0]);
    *err = "cannot run " + argv[0];
    return false;
  }
  // Both pipes are read together, so that neither fills up and blocks tmux.
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  std::string* sinks[2] = {out, err};
  int openCount = 2;
  while (openCount > 0) {
    if (poll(fds, 2, -1) < 0) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[65536];
      ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<size_t>(n));
      } else {
        close(fds[i].fd);
        // poll passes over a negative descriptor, so the finished stream can keep its slot while
        // the other one is still read.
        fds[i].fd = -1;
        --openCount;
      }
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // Death by a signal counts as failure, just like a nonzero exit code.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Nothing can be escaped inside single quotes, so each quote closes the string, adds an escaped
// quote and opens it again: it's becomes 'it'\''s'.
std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

std::string UniqueSocketName() {
  // The process id keeps test programs running side by side apart, and the counter does the same
  // for sessions within one process.
  static std::atomic<int> counter{0};
  return "kw_test_" + std::to_string(getpid()) + "_" + std::to_string(counter++);
}

// Terminal colour numbers run red-green-yellow-blue, DOS's blue-green-cyan-red.
int DosColourOfTerminal(int colour) {
  // The index is the terminal's number within its group of eight. Terminal red 1 gives 4, and
  // bright yellow 11 gives entry 3, which is 6, plus 8, so 14.
  static constexpr int kDosOfTerminal[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  // kTerminalColour and the 16 that stands for a true colour pass through unchanged, so neither
  // can be taken for one of the sixteen.
  if (colour < 0 || colour > 15) return colour;
  return kDosOfTerminal[colour % 8] + (colour >= 8 ? 8 : 0);
}

// The graphic rendition state while a capture is read.
struct Rendition {
  int foreground = kTerminalColour;  // terminal colour number
  int background = kTerminalColour;
  bool bold = false;

  void Apply(const std::vector<int>& params) {
    // Parameters take effect from left to right on top of the state so far. For 0, 1, 33 the reset
    // comes first, then bold, then foreground 3, which DosForeground turns into 11 and then DOS
    // 14.
    for (size_t i = 0; i < params.size(); ++i) {
      int p = params[i];
      if (p == 0) {
        *this = Rendition();
      } else if (p == 1) {
        bold = true;
      } else if (p == 22) {
        bold = false;
      } else if (p >= 30 && p <= 37) {
        foreground = p - 30;
      } else if (p >= 90 && p <= 97) {
        foreground = p - 90 + 8;
      } else if (p == 39) {
        foreground = kTerminalColour;
      } else if (p >= 40 && p <= 47) {
        background = p - 40;
      } else if (p >= 100 && p <= 107) {
        background = p - 100 + 8;
      } else if (p == 49) {
        background = kTerminalColour;
      } else if (p == 38 || p == 48) {
        int* target = p == 38 ? &foreground : &background;
        if (i + 2 < params.size() && params[i + 1] == 5) {
          *target = params[i + 2];
          // The colour's own parameters are stepped over; otherwise the last 1 of 38, 5, 1 would
          // be read again as bold.
          i += 2;
        } else if (i + 4 < params.size() && params[i + 1] == 2) {
          *target = 16;  // a true colour is none of the sixteen
          i += 4;
        }
      }
    }
  }

  // The colour a DOS program sees: bold lifts the eight dark colours.
  int DosForeground() const {
    if (foreground == kTerminalColour) return kTerminalColour;
    // A foreground of 8 or more is already bright, and adding 8 again would leave the range of
    // sixteen.
    int colour = (bold && foreground < 8) ? foreground + 8 : foreground;
    return DosColourOfTerminal(colour);
  }
  // Bold has no part here: it brightens the foreground alone.
  int DosBackground() const {
    return background == kTerminalColour ? kTerminalColour : DosColourOfTerminal(background);
  }
};

size_t Utf8Length(unsigned char lead) {
  // The lead byte tells how many bytes the character takes: 0xC3 starts two, 0xE2 three. A stray
  // continuation byte falls through to one, so the parser still moves on.
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

}  // namespace

ScreenImage::ScreenImage() : cells_(kRows, std::vector<ScreenCell>(kColumns)) {}

ScreenImage ScreenImage::Parse(const std::string& capture) {
  ScreenImage image;
  // The rendition lives outside the loop and is not reset at a line end, so a colour set on one
  // row holds on the next until the capture changes it. Cells the capture does not reach stay
  // blank.
  Rendition rendition;
  int row = 0;
  int column = 0;
  size_t i = 0;
  while (i < capture.size()) {
    unsigned char c = static_cast<unsigned char>(capture[i]);
    if (c == '\n') {
      ++row;
      column = 0;
      ++i;
    } else if (c == 0x1B && i + 1 < capture.size() && capture[i + 1] == '[') {
      // A control sequence runs up to its final byte, 0x40 to 0x7E. If the capture ends before
      // one, end equals the size and the outer loop stops.
      size_t end = i + 2;
      while (end < capture.size() && !(capture[end] >= 0x40 && capture[end] <= 0x7E)) ++end;
      if (end < capture.size() && capture[end] == 'm') {
        std::vector<int> params;
        std::string body = capture.substr(i + 2, end - i - 2);
        // A sequence without parameters means a full reset, the same as a single 0.
        if (body.empty()) params.push_back(0);
        size_t start = 0;
        // The test is <= so that an empty parameter after the last separator counts as well: "1;"
        // gives 1 and then 0.
        while (!body.empty() && start <= body.size()) {
          size_t semi = body.find_first_of(";:", start);
          if (semi == std::string::npos) semi = body.size();
          params.push_back(semi > start ? std::atoi(body.substr(start, semi - start).c_str()) : 0);
          start = semi + 1;
        }
        rendition.Apply(params);
      }
      i = end + 1;
    } else if (c == 0x1B) {
      i += 2;  // another escape: not a cell
    } else {
      // A character cut off by the end of the capture takes just the bytes that are left.
      size_t length = std::min(Utf8Length(c), capture.size() - i);
      // Cells beyond 80x25 are counted but not stored, so a capture of a larger window keeps its
      // top left part.
      if (row < kRows && column < kColumns) {
        ScreenCell& cell = image.cells_[row][column];
        cell.glyph = capture.substr(i, length);
        cell.colour = rendition.DosForeground();
        cell.background = rendition.DosBackground();
      }
      ++column;
      i += length;
    }
  }
  return image;
}

const ScreenCell& ScreenImage::At(int column, int row) const {
  // The blank is static because At returns a reference, which has to outlive the call.
  static const ScreenCell kBlank;
  if (column < 1 || column > kColumns || row < 1 || row > kRows) return kBlank;
  return cells_[row - 1][column - 1];
}

std::string ScreenImage::Text(int column, int row, int length) const {
  std::string text;
  // The length counts cells, not bytes, and positions off the screen add blanks: Text(79, 1, 4) is
  // two cells followed by two spaces.
  for (int c = column; c < column + length; ++c) text += At(c, row).glyph;
  return text;
}

std::string ScreenImage::Row(int row) const {
  std::string text = Text(1, row, kColumns);
  // Searching by byte cannot split a glyph, since no byte of a multibyte UTF-8 character equals a
  // space.
  size_t end = text.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

int ScreenImage::ColourOf(int column, int row, int length) const {
  int found = kTerminalColour;
  bool any = false;
  for (int c = column; c < column + length; ++c) {
    const ScreenCell& cell = At(c, row);
    if (cell.glyph == " ") continue;
    // The flag is needed because kTerminalColour is also a valid result: a first glyph without a
    // colour followed by one in colour 4 has to count as mixed.
    if (any && cell.colour != found) return kMixedColours;
    found = cell.colour;
    any = true;
  }
  return found;
}

bool ScreenImage::Contains(const std::string& text) const {
  for (int row = 1; row <= kRows; ++row) {
    // A match has to lie within one row, and because Row drops trailing blanks, a text ending in
    // spaces is not found at the end of a row.
    if (Row(row).find(text) != std::string::npos) return true;
  }
  return false;
}

std::string ScreenImage::Dump() const {
  std::string dump;
  for (int row = 1; row <= kRows; ++row) {
    char number[8];
    std::snprintf(number, sizeof number, "%2d|", row);
    dump += number + Row(row) + "\n";
  }
  return dump;
}

bool TmuxSession::Available() {
  std::string out, err;
  return RunCollecting({"tmux", "-V"}, &out, &err);
}

TmuxSession::TmuxSession() : socketName_(UniqueSocketName()) {
  WriteFile(dir_.File("tmux.conf"), kConfig);
}

TmuxSession::~TmuxSession() {
  if (!started_) return;
  // Members are destroyed after this body, so dir_ with its configuration and log is still there
  // while the server is told to stop.
  Tmux({"kill-server"});
  if (!socketPath_.empty()) unlink(socketPath_.c_str());
}

bool TmuxSession::Tmux(const std::vector<std::string>& args, std::string* output) {
  // The -L name directs every command to this session's own server instead of the user's, and -u
  // has tmux treat the terminal as UTF-8.
  std::vector<std::string> argv = {"tmux", "-u", "-L", socketName_, "-f", dir_.File("tmux.conf")};
  argv.insert(argv.end(), args.begin(), args.end());
  std::string out, err;
  bool ok = RunCollecting(argv, &out, &err);
  // A later success does not clear the message, so error() is meaningful only after a call that
  // failed. args must hold at least the command's name.
  if (!ok) error_ = "tmux " + args.front() + ": " + err;
  if (output != nullptr) *output = out;
  return ok;
}

bool TmuxSession::Start(const std::string& command, const std::string& directory,
                        const std::vector<std::string>& environment) {
  // The command waits at a gate until the output log is running. The shell
  // stays behind it, so the pane neither closes nor shows a "Pane is dead"
  // line, and the exit code lands in a file of our own.
  const std::string gate = dir_.File("gate");
  // mkfifo fails when the gate already exists, so a session object can be started only once.
  if (mkfifo(gate.c_str(), 0600) != 0) {
    error_ = "cannot make the start gate";
    return false;
  }
  // The command goes in unquoted to allow shell syntax, while the paths are quoted. echo has to
  // come directly after it, since $? holds the status of the last command run.
  std::string paneCommand = "cat " + ShellQuote(gate) + " >/dev/null; " + command +
                             "; echo $? > " + ShellQuote(dir_.File("rc")) + "; exec sleep 1000";
  std::vector<std::string> args = {"new-session", "-d", "-s", kSessionName, "-x", "80",
                                   "-y", "25", "-c", directory,
                                   "-e", "LANG=C.UTF-8", "-e", "LC_ALL=C.UTF-8"};
  for (const std::string& setting : environment) {
    args.push_back("-e");
    args.push_back(setting);
  }
  args.push_back(paneCommand);
  started_ = true;  // even a failed start may leave a server behind
  if (!Tmux(args)) return false;
  std::string facts;
  if (!Tmux({"display-message", "-p", "-t", kSessionName,
             "#{socket_path} #{pane_width}x#{pane_height}"},
            &facts)) {
    return false;
  }
  // The split is at the last blank because the socket path may contain blanks and the size cannot.
  // The size keeps tmux's line end, hence the "\n" in the comparison.
  size_t blank = facts.rfind(' ');
  socketPath_ = facts.substr(0, blank);
  std::string size = facts.substr(blank + 1);
  if (size != "80x25\n") {
    error_ = "pane is " + size;
    return false;
  }
  if (!Tmux({"pipe-pane", "-o", "-t", kSessionName, "cat >> " + ShellQuote(dir_.File("log"))})) {
    return false;
  }
  // The gate opens for writing once the pane's reader is there; closing it
  // lets the command go.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  int fd;
  // A nonblocking open of a FIFO for writing fails while nobody reads it, which lets the loop keep
  // its deadline; a blocking open could wait forever.
  while ((fd = open(gate.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0) {
    if (std::chrono::steady_clock::now() >= deadline) {
      error_ = "the pane never reached the start gate";
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  close(fd);
  return true;
}

size_t TmuxSession::OutputSize() const {
  struct stat st;
  // A log that does not exist yet counts as no output.
  return stat(dir_.File("log").c_str(), &st) == 0 ? static_cast<size_t>(st.st_size) : 0;
}

std::string TmuxSession::Output() const { return ReadFile(dir_.File("log")); }

bool TmuxSession::SendKeys(const std::vector<std::string>& keys) {
  std::vector<std::string> args = {"send-keys", "-t", kSessionName};
  args.insert(args.end(), keys.begin(), keys.end());
  return Tmux(args);
}

bool TmuxSession::SendText(const std::string& text) {
  // tmux takes an argument's trailing ";" as the end of the command, unless
  // it is escaped.
  std::string argument = text;
  if (!argument.empty() && argument.back() == ';') argument.insert(argument.size() - 1, "\\");
  // With -l a text such as "Up" is typed as two letters instead of pressing the arrow key.
  return Tmux({"send-keys", "-t", kSessionName, "-l", argument});
}

bool TmuxSession::Resize(int columns, int rows) {
  return Tmux({"resize-window", "-t", kSessionName, "-x", std::to_string(columns), "-y", std::to_string(rows)});
}

ScreenImage TmuxSession::Screen() {
  std::string capture;
  // A failed capture gives the caller a blank screen but leaves lastScreen_ at the last one that
  // was read.
  if (!Tmux({"capture-pane", "-p", "-e", "-t", kSessionName}, &capture)) return ScreenImage();
  lastScreen_ = ScreenImage::Parse(capture);
  return lastScreen_;
}

bool TmuxSession::Cursor(int* column, int* row) {
  std::string out;
  if (!Tmux({"display-message", "-p", "-t", kSessionName, "#{cursor_x} #{cursor_y}"}, &out)) {
    return false;
  }
  int x = 0;
  int y = 0;
  // tmux counts the cursor from 0, so "0 24" becomes column 1, row 25. On failure the caller's
  // variables keep their values.
  if (std::sscanf(out.c_str(), "%d %d", &x, &y) != 2) return false;
  *column = x + 1;
  *row = y + 1;
  return true;
}

bool TmuxSession::WaitFor(const std::function<bool(const ScreenImage&)>& ready, int boundMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
  for (;;) {
    // The screen is tested before the clock, so even a bound of 0 gets one try, and the last sleep
    // is followed by one more look.
    if (ready(Screen())) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

bool TmuxSession::WaitForText(const std::string& text, int boundMs) {
  return WaitFor([&](const ScreenImage& screen) { return screen.Contains(text); }, boundMs);
}

int TmuxSession::WaitForExit(int boundMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
  for (;;) {
    // The shell writes the number and a line end; a file without the line
    // end is still being written.
    std::string rc = ReadFile(dir_.File("rc"));
    // atoi stops at the line end, so "3\n" gives 3. Shell exit codes are not negative, which keeps
    // -1 free to mean that time ran out.
    if (!rc.empty() && rc.back() == '\n') return std::atoi(rc.c_str());
    if (std::chrono::steady_clock::now() >= deadline) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}
