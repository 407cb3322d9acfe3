// Children that run the console on pipes or on a pseudo-terminal, for the
// tests of the console as a program meets it: their output read back, keys
// sent, how they ended and in what mode they left the terminal.
#ifndef KW_TESTS_CONSOLE_CONSOLE_CHILD_H_
#define KW_TESTS_CONSOLE_CONSOLE_CHILD_H_

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "common/program_exit.h"
#include "tests/support/child_process.h"

namespace console_child {

// How the child ended; what it wrote is read from its pipe or terminal.
inline RunResult Wait(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return RunResult();
  return ResultOf(status);
}

// Reads what is there within the time, until the text holds `until` (or,
// with no `until`, until the other end is quiet or closed).
inline std::string ReadFor(int fd, const std::string& until = "", int milliseconds = 3000) {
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

inline void Send(int fd, const std::string& bytes) {
  ssize_t ignored = write(fd, bytes.data(), bytes.size());
  (void)ignored;
}

[[noreturn]] inline void RunChild(const std::function<void()>& body) {
  body();
  ExitProgram(0);
}

// A child with standard input and output on pipes.
struct PipeChild {
  // The child's input holds the bytes, then ends (unless kept open).
  explicit PipeChild(const std::function<void()>& body, const std::string& input = "",
                     bool keepInputOpen = false) {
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
    if (keepInputOpen) inputFd = in[1];
    else close(in[1]);
    outputFd = out[0];
  }
  ~PipeChild() {
    if (outputFd >= 0) close(outputFd);
    if (inputFd >= 0) close(inputFd);
  }
  pid_t pid = -1;
  int outputFd = -1;
  int inputFd = -1;
};

// A child whose standard input and output are a pseudo-terminal of the size.
struct PtyChild {
  // In a process group of its own the child can be stopped by SIGTSTP: the
  // test is its parent in another group of the same session.
  PtyChild(const std::function<void()>& body, int rows, bool ownGroup = false) {
    struct winsize size = {};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = 80;
    if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) return;
    pid = fork();
    if (pid == 0) {
      if (ownGroup) setpgid(0, 0);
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

// How the child ended, if it ends within the time; otherwise it is killed
// and the result says neither an exit code nor a signal.
inline RunResult WaitWithin(pid_t pid, int milliseconds) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    int status = 0;
    pid_t got = waitpid(pid, &status, WNOHANG);
    if (got == pid) return ResultOf(status);
    if (got < 0 || std::chrono::steady_clock::now() >= end) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return RunResult();
}

// True when the child has stopped within the time.
inline bool StopsWithin(pid_t pid, int milliseconds) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (std::chrono::steady_clock::now() < end) {
    int status = 0;
    pid_t got = waitpid(pid, &status, WNOHANG | WUNTRACED);
    if (got == pid) return WIFSTOPPED(status);
    if (got < 0) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// A built program on a pseudo-terminal of 80x25 that is its controlling
// terminal, as in a sysop's ssh session (closing the master is the session
// going away), run in the directory with the extra "NAME=value" settings.
// With rawOutput the terminal passes the program's bytes on unchanged.
struct ProgramOnATerminal {
  ProgramOnATerminal(const std::string& program, const std::string& directory,
                     const std::vector<std::string>& environment = {}, bool rawOutput = false) {
    struct winsize size = {};
    size.ws_row = 25;
    size.ws_col = 80;
    struct termios mode = {};
    cfmakeraw(&mode);
    mode.c_lflag |= ISIG | ICANON | ECHO;
    pid = forkpty(&master, nullptr, rawOutput ? &mode : nullptr, &size);
    if (pid == 0) {
      if (chdir(directory.c_str()) != 0) _exit(127);
      for (const std::string& setting : environment) putenv(const_cast<char*>(setting.c_str()));
      execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~ProgramOnATerminal() {
    if (master >= 0) close(master);
  }
  ProgramOnATerminal(const ProgramOnATerminal&) = delete;
  ProgramOnATerminal& operator=(const ProgramOnATerminal&) = delete;
  pid_t pid = -1;
  int master = -1;
};

}  // namespace console_child

#endif  // KW_TESTS_CONSOLE_CONSOLE_CHILD_H_
