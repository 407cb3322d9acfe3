// The tests' launcher (RunProgram runs through it; a few tests that need a
// child of another kind make their own): a program run in a child process
// with its standard output and its standard error captured apart, started
// in a directory, with
// extra environment settings, a file-size limit, another user, a mount
// namespace of its own, standard input from a given descriptor, and watched
// while it runs, so that a test can follow two runs at once; and writer
// processes that feed logs through pipes and FIFOs.
#ifndef KW_TESTS_SUPPORT_CHILD_PROCESS_H_
#define KW_TESTS_SUPPORT_CHILD_PROCESS_H_

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace child_process {

// A run of KW_TALLY prints its banner, then its progress from this line on.
inline const std::string kProgressStart = "Sorting log-file information ....\r\n";

struct Launch {
  std::string program;
  std::vector<std::string> args;
  std::string directory;
  std::vector<std::string> environment;  // "NAME=value", in place of the test's own
  long long fileSizeLimit = -1;          // RLIMIT_FSIZE in bytes; the programs ignore SIGXFSZ themselves
  int input = -1;                        // standard input; /dev/null when -1
  uid_t user = 0;                        // run as this user (and its group) when not 0
  bool withoutFdLinks = false;           // in a mount namespace where /dev/fd and /proc/self/fd are empty
                                         // (exit 125 if none can be made)
};


struct Outcome {
  int exitCode = -1;  // -1 when it did not end normally (or not within the bound)
  int signal = 0;
  std::string output;   // standard output, all of it
  std::string console;  // standard output from the first progress line on
  std::string errors;   // standard error
};

inline int MillisecondsLeft(std::chrono::steady_clock::time_point end) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// One program run in a child process, watched while it runs.
class Child {
 public:
  Child() = default;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() {
    if (pid_ > 0 && !ended_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (outputFd_ >= 0) close(outputFd_);
    if (errorFd_ >= 0) close(errorFd_);
  }

  // Returns once the program has been started (its exec done), so that what
  // is measured of the child from then on is the program's.
  bool Start(const Launch& launch) {
    int out[2];
    int err[2];
    int execGate[2];
    if (pipe2(out, O_CLOEXEC) != 0) return false;
    if (pipe2(err, O_CLOEXEC) != 0) return false;
    if (pipe2(execGate, O_CLOEXEC) != 0) return false;
    std::vector<std::string> env = launch.environment;
    for (char** e = environ; *e != nullptr; ++e) {
      std::string entry(*e);
      std::string name = entry.substr(0, entry.find('=') + 1);
      bool replaced = false;
      for (const std::string& own : launch.environment) replaced = replaced || own.rfind(name, 0) == 0;
      if (!replaced) env.push_back(entry);
    }
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = launch.args;
    std::string program = launch.program;
    std::vector<char*> argv = {program.data()};
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_ = fork();
    if (pid_ < 0) return false;
    if (pid_ == 0) {
      close(execGate[0]);
      int input = launch.input >= 0 ? launch.input : open("/dev/null", O_RDONLY);
      dup2(input, 0);
      dup2(out[1], 1);
      dup2(err[1], 2);
      if (launch.fileSizeLimit >= 0) {
        struct rlimit limit = {static_cast<rlim_t>(launch.fileSizeLimit), static_cast<rlim_t>(launch.fileSizeLimit)};
        setrlimit(RLIMIT_FSIZE, &limit);
      }
      if (launch.withoutFdLinks) {
        std::string fds = "/proc/" + std::to_string(getpid()) + "/fd";
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", fds.c_str(), "tmpfs", 0, nullptr) != 0) {
          _exit(125);
        }
      }
      if (launch.user != 0) {
        struct passwd* account = getpwuid(launch.user);
        if (account == nullptr || setgroups(0, nullptr) != 0 || setgid(account->pw_gid) != 0 ||
            setuid(launch.user) != 0) {
          _exit(126);
        }
      }
      if (chdir(launch.directory.c_str()) != 0) _exit(127);
      execve(program.c_str(), argv.data(), envp.data());
      _exit(127);
    }
    close(out[1]);
    close(err[1]);
    close(execGate[1]);
    char ignored;
    while (read(execGate[0], &ignored, 1) > 0) {
    }
    close(execGate[0]);
    outputFd_ = out[0];
    errorFd_ = err[0];
    fcntl(outputFd_, F_SETFL, O_NONBLOCK);
    fcntl(errorFd_, F_SETFL, O_NONBLOCK);
    return true;
  }

  pid_t pid() const { return pid_; }

  // What the program has written so far to standard output, and to error.
  const std::string& Output() {
    Drain();
    return output_;
  }
  const std::string& Errors() {
    Drain();
    return errors_;
  }

  // Polls until the output holds the text, for at most the bound.
  bool WaitForOutput(const std::string& text, int boundMs = 10000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
    while (Output().find(text) == std::string::npos) {
      if (MillisecondsLeft(end) == 0 || !Running()) return Output().find(text) != std::string::npos;
      WaitForData(std::min(MillisecondsLeft(end), 50));
    }
    return true;
  }

  // The same for standard error.
  bool WaitForErrors(const std::string& text, int boundMs = 10000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
    while (Errors().find(text) == std::string::npos) {
      if (MillisecondsLeft(end) == 0 || !Running()) return Errors().find(text) != std::string::npos;
      WaitForData(std::min(MillisecondsLeft(end), 50));
    }
    return true;
  }

  // Polls until the output has grown past the size or the program ended.
  void WaitForGrowth(size_t size, int boundMs) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
    while (Output().size() <= size && Running() && MillisecondsLeft(end) > 0) {
      WaitForData(std::min(MillisecondsLeft(end), 50));
    }
  }

  bool Running() {
    if (ended_) return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) != pid_) return true;
    Ended(status);
    return false;
  }

  // True when the program is still running after the whole bound.
  bool StaysRunningFor(int boundMs) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
    while (MillisecondsLeft(end) > 0) {
      if (!Running()) return false;
      WaitForData(std::min(MillisecondsLeft(end), 20));
      Drain();
    }
    return Running();
  }

  // Waits for the end (killing the program after the bound) and splits the output.
  Outcome Wait(int boundMs = 60000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
    while (Running() && MillisecondsLeft(end) > 0) {
      WaitForData(std::min(MillisecondsLeft(end), 50));
      Drain();
    }
    if (Running()) {
      kill(pid_, SIGKILL);
      int status = 0;
      waitpid(pid_, &status, 0);
      ended_ = true;
      outcome_ = Outcome();
    }
    Drain();
    Outcome outcome = outcome_;
    outcome.output = output_;
    size_t progress = output_.find(kProgressStart);
    if (progress == std::string::npos) progress = 0;
    outcome.console = output_.substr(progress);
    outcome.errors = errors_;
    return outcome;
  }

 private:
  void WaitForData(int ms) {
    struct pollfd p[2] = {{outputFd_, POLLIN, 0}, {errorFd_, POLLIN, 0}};
    poll(p, 2, ms);
  }

  void Drain() {
    char buffer[65536];
    ssize_t n;
    while ((n = read(outputFd_, buffer, sizeof buffer)) > 0) output_.append(buffer, static_cast<size_t>(n));
    while ((n = read(errorFd_, buffer, sizeof buffer)) > 0) errors_.append(buffer, static_cast<size_t>(n));
  }

  void Ended(int status) {
    ended_ = true;
    if (WIFEXITED(status)) outcome_.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) outcome_.signal = WTERMSIG(status);
  }

  pid_t pid_ = -1;
  int outputFd_ = -1;
  int errorFd_ = -1;
  bool ended_ = false;
  std::string output_;
  std::string errors_;
  Outcome outcome_;
};

inline Outcome RunProgramWith(const Launch& launch, int boundMs = 60000) {
  Child child;
  if (!child.Start(launch)) return Outcome();
  return child.Wait(boundMs);
}

// A process that writes the bytes into a pipe, or into a FIFO once a reader
// opens it.
class Writer {
 public:
  static Writer IntoFifo(const std::string& path, const std::string& bytes) {
    mkfifo(path.c_str(), 0600);
    return Writer(path, -1, bytes);
  }
  static Writer IntoPipe(const std::string& bytes) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return Writer("", -1, "");
    Writer writer("", fds[1], bytes);
    close(fds[1]);
    writer.readFd_ = fds[0];
    return writer;
  }
  Writer(Writer&& other) noexcept : pid_(std::exchange(other.pid_, -1)), readFd_(std::exchange(other.readFd_, -1)) {}
  ~Writer() {
    if (readFd_ >= 0) close(readFd_);
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);  // one that was never read from is still waiting
    waitpid(pid_, nullptr, 0);
  }
  // The pipe's reading end, for the run's standard input.
  int ReadFd() const { return readFd_; }

 private:
  Writer(const std::string& fifo, int fd, const std::string& bytes) {
    pid_ = fork();
    if (pid_ != 0) return;
    if (fd < 0) fd = open(fifo.c_str(), O_WRONLY);
    size_t done = 0;
    while (fd >= 0 && done < bytes.size()) {
      ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    _exit(0);
  }

  pid_t pid_ = -1;
  int readFd_ = -1;
};

}  // namespace child_process

#endif  // KW_TESTS_SUPPORT_CHILD_PROCESS_H_
