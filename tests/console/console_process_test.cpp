// The console as a program meets it: each case runs the console in a child
// process on pipes or on a pseudo-terminal, then looks at what came out, how
// the child ended and in what mode it left the terminal.
#include "console/console.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <string>

#include "platform/program_exit.h"

namespace {

struct Outcome {
  int exit_code = -1;
  int signal = 0;
};

Outcome Wait(pid_t pid) {
  int status = 0;
  Outcome outcome;
  if (waitpid(pid, &status, 0) != pid) return outcome;
  if (WIFEXITED(status)) outcome.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
  return outcome;
}

// Reads what is there within the time, until the text holds `until` (or,
// with no `until`, until the other end is quiet or closed).
std::string ReadFor(int fd, const std::string& until = "", int milliseconds = 3000) {
  std::string got;
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (until.empty() || got.find(until) == std::string::npos) {
    int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now()).count());
    struct pollfd p = {fd, POLLIN, 0};
    if (left <= 0 || poll(&p, 1, until.empty() ? 200 : left) <= 0) break;
    char buffer[4096];
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    got.append(buffer, static_cast<size_t>(n));
  }
  return got;
}

void Send(int fd, const std::string& bytes) {
  ssize_t ignored = write(fd, bytes.data(), bytes.size());
  (void)ignored;
}

[[noreturn]] void RunChild(const std::function<void()>& body) {
  body();
  ExitProgram(0);
}

// A child with standard input and output on pipes.
struct PipeChild {
  // The child's input holds the bytes, then ends (unless kept open).
  explicit PipeChild(const std::function<void()>& body, const std::string& input = "",
                     bool keep_input_open = false) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return;
    pid = fork();
    if (pid == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      close(in[0]); close(in[1]); close(out[0]); close(out[1]);
      RunChild(body);
    }
    close(in[0]);
    close(out[1]);
    Send(in[1], input);
    if (keep_input_open) input_fd = in[1];
    else close(in[1]);
    output_fd = out[0];
  }
  ~PipeChild() {
    if (output_fd >= 0) close(output_fd);
    if (input_fd >= 0) close(input_fd);
  }
  pid_t pid = -1;
  int output_fd = -1;
  int input_fd = -1;
};

// A child whose standard input and output are a pseudo-terminal of the size.
struct PtyChild {
  PtyChild(const std::function<void()>& body, int rows) {
    struct winsize size = {};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = 80;
    if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) return;
    pid = fork();
    if (pid == 0) {
      close(master);
      dup2(slave, 0);
      dup2(slave, 1);
      close(slave);
      RunChild(body);
    }
  }
  ~PtyChild() {
    if (master >= 0) close(master);
    if (slave >= 0) close(slave);
  }
  bool Cooked() const {
    struct termios mode;
    return tcgetattr(slave, &mode) == 0 && (mode.c_lflag & ICANON) && (mode.c_lflag & ECHO) &&
           (mode.c_lflag & ISIG);
  }
  pid_t pid = -1;
  int master = -1;
  int slave = -1;  // kept by the test to read the terminal's mode
};

// Shows every key byte read, as a number.
void EchoKeys() {
  ConsoleStart({.keyboard = true});
  for (;;) {
    WriteText(std::to_string(ReadKey()) + " ");
    ConsoleFlush();
  }
}

TEST(ConsoleOnAPipe, WritesTheTextAloneAndEndsNormally) {
  PipeChild child([] {
    ConsoleStart();
    SetColour(3);
    ClearScreen();
    WriteText("0\xE1" "03");
    GotoXY(10, 10);
    WriteLine();
    SetColour(15);
    WriteLine("ERROR :  File FILES.LOG not found !\a");
    WriteText("no line end");
    ExitProgram(1);
  });
  EXPECT_EQ(ReadFor(child.output_fd), "0ß03\r\nERROR :  File FILES.LOG not found !\a\r\nno line end");
  EXPECT_EQ(Wait(child.pid).exit_code, 1);
}

TEST(ConsoleOnAPipe, SigintIsCtrlBreakAtTheNextWrite) {
  PipeChild child([] {
    ConsoleStart();
    WriteLine("working");
    raise(SIGINT);
    WriteText("never shown");
  });
  EXPECT_EQ(ReadFor(child.output_fd), "working\r\n^C\r\n");
  EXPECT_EQ(Wait(child.pid).exit_code, 255);
}

TEST(ConsoleOnAPipe, SigintEndsAKeyWait) {
  PipeChild child(EchoKeys, "k", /*keep_input_open=*/true);
  EXPECT_EQ(ReadFor(child.output_fd, "107 "), "107 ");
  kill(child.pid, SIGINT);
  EXPECT_EQ(ReadFor(child.output_fd, "\r\n"), "^C\r\n");
  EXPECT_EQ(Wait(child.pid).exit_code, 255);
}

TEST(ConsoleOnAPipe, KeysComeAsDosKeysAndTheEndOfInputEndsTheRun) {
  PipeChild child(EchoKeys, "f\x1b[A\x1b");
  EXPECT_EQ(ReadFor(child.output_fd), "102 0 72 27 ");  // no "^C" at the end
  EXPECT_EQ(Wait(child.pid).exit_code, 255);
}

TEST(ConsoleOnAPipe, CtrlCInTheInputThrowsWaitingKeysAway) {
  PipeChild child(EchoKeys, "ab\x03" "cd");
  EXPECT_EQ(ReadFor(child.output_fd), "^C\r\n");
  EXPECT_EQ(Wait(child.pid).exit_code, 255);
}

TEST(ConsoleOnAPipe, AClosedPipeDoesNotStopTheRun) {
  PipeChild child([] {
    ConsoleStart();
    usleep(100 * 1000);  // the reader is gone by now
    for (int i = 0; i < 10000; ++i) WriteLine("a line nobody reads");
    ExitProgram(7);
  });
  close(child.output_fd);
  child.output_fd = -1;
  Outcome outcome = Wait(child.pid);
  EXPECT_EQ(outcome.signal, 0);
  EXPECT_EQ(outcome.exit_code, 7);
}

TEST(ConsoleOnAPipe, AWritePastTheFileSizeLimitFailsInsteadOfEndingTheProgram) {
  PipeChild child([] {
    ConsoleStart();
    struct rlimit limit = {1000, 1000};
    setrlimit(RLIMIT_FSIZE, &limit);
    char name[] = "/tmp/kw_fsize_XXXXXX";
    int fd = mkstemp(name);
    unlink(name);
    std::string bytes(2000, 'x');
    ssize_t first = write(fd, bytes.data(), bytes.size());  // up to the limit
    ssize_t second = write(fd, bytes.data(), bytes.size());  // past it
    WriteLine(std::to_string(first) + " " + std::to_string(second) + (errno == EFBIG ? " EFBIG" : ""));
    ExitProgram(3);
  });
  EXPECT_EQ(ReadFor(child.output_fd), "1000 -1 EFBIG\r\n");
  Outcome outcome = Wait(child.pid);
  EXPECT_EQ(outcome.signal, 0);
  EXPECT_EQ(outcome.exit_code, 3);
}

TEST(ConsoleOnATerminal, DrawsWithSequencesAndRestoresTheTerminalAtExit) {
  PtyChild child([] {
    ConsoleStart({.keyboard = true});
    WriteText("before ");
    ClearScreen();
    SetColour(4);
    WriteText("\xDA\x9B");
    if (ReadKey() == 27) ExitProgram(0);
    ExitProgram(9);
  }, 40);
  std::string drawn = ReadFor(child.master, "\xe2\x94\x8c\xc3\xb8");
  EXPECT_EQ(drawn, "before \x1b[1;25r\x1b[H\x1b[2J\x1b[31m┌ø");
  EXPECT_FALSE(child.Cooked());  // raw while the program runs
  Send(child.master, "\x1b");
  EXPECT_EQ(Wait(child.pid).exit_code, 0);
  EXPECT_EQ(ReadFor(child.master), "\x1b" "7\x1b[r\x1b" "8\x1b[0m\x1b[?25h");
  EXPECT_TRUE(child.Cooked());
}

TEST(ConsoleOnATerminal, SequencesAndALoneEscArriveAsSingleKeys) {
  PtyChild child(EchoKeys, 25);
  ReadFor(child.master, "", 300);
  Send(child.master, "\x1b");
  EXPECT_EQ(ReadFor(child.master, "27 "), "27 ");
  Send(child.master, "\x1b[");
  usleep(10 * 1000);
  Send(child.master, "D\x1bOP");
  EXPECT_EQ(ReadFor(child.master, "0 59 "), "0 75 0 59 ");
  Send(child.master, "\x03");  // raw mode: Ctrl-C is Ctrl-Break
  EXPECT_EQ(ReadFor(child.master, "\x1b[?25h"), "^C\r\x1b" "D\x1b[?25h");
  EXPECT_EQ(Wait(child.pid).exit_code, 255);
  EXPECT_TRUE(child.Cooked());
}

TEST(ConsoleOnATerminal, SigtermRestoresTheTerminalAndEndsByTheSignal) {
  PtyChild child([] {
    ConsoleStart({.keyboard = true});
    ClearScreen();
    SetColour(14);
    WriteText("x");
    ReadKey();
  }, 30);
  ReadFor(child.master, "x");
  kill(child.pid, SIGTERM);
  EXPECT_EQ(Wait(child.pid).signal, SIGTERM);
  EXPECT_EQ(ReadFor(child.master), "\x1b" "7\x1b[r\x1b" "8\x1b[0m\x1b[?25h");
  EXPECT_TRUE(child.Cooked());
}

TEST(ConsoleOnATerminal, AHungUpTerminalEndsTheRunInsteadOfSpinning) {
  PtyChild child(EchoKeys, 25);
  ReadFor(child.master, "", 300);
  close(child.master);
  child.master = -1;
  EXPECT_EQ(Wait(child.pid).exit_code, 255);
}

}  // namespace
