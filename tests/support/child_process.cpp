// The launcher: a fork whose child sets up its descriptors, limits, user and
// directory and then execs the program (or runs the test's function); the
// parent waits on a close-on-exec pipe until the exec is done, then reads
// both outputs without blocking as they come.
#include "tests/support/child_process.h"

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
#include <cstdlib>
#include <utility>

// Child::Start forks and hands the new process to BecomeLaunched, which turns the fields of a
// Launch into process state in a fixed order before running anything. From then on the waiting
// methods loop over Running, which reaps the child and records how it ended, and WaitForData,
// while Drain moves bytes from the pipes into output_ and errors_. Once ended_ is set, the pid is
// neither signalled nor waited for again. The free Run functions each wrap one Child, and Writer
// forks a separate process that supplies input.
extern char** environ;

namespace {

// Clamped at 0 because poll takes a negative timeout as "wait forever"; a remainder under one
// millisecond also counts as 0.
int MillisecondsLeft(std::chrono::steady_clock::time_point end) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

std::chrono::steady_clock::time_point After(int boundMs) {
  return std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
}

// Soft and hard limit are set alike, so an unprivileged program cannot raise the soft one again.
void Limit(int resource, long long bytes) {
  struct rlimit limit = {static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
  setrlimit(resource, &limit);
}

// The test's environment with the launch's settings in place of its own.
std::vector<std::string> EnvironmentOf(const Launch& launch) {
  std::vector<std::string> env = launch.environment;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry(*e);
    // The name keeps its "=": "HOME=/root" gives "HOME=", which matches a launch's "HOME=/tmp" but
    // not "HOMEDIR=/x".
    std::string name = entry.substr(0, entry.find('=') + 1);
    bool replaced = false;
    for (const std::string& own : launch.environment) replaced = replaced || own.rfind(name, 0) == 0;
    if (!replaced) env.push_back(entry);
  }
  return env;
}

// In the child, after the fork: never returns.
[[noreturn]] void BecomeLaunched(const Launch& launch, int out, int err, char** argv, char** envp) {
  int input = launch.input >= 0 ? launch.input : open("/dev/null", O_RDONLY);
  // Opened before the change of user and directory, so a relative path is resolved from the test's
  // directory and with the test's rights.
  if (!launch.outputFile.empty()) out = open(launch.outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // dup2 leaves the copies without close-on-exec, so 0, 1 and 2 survive the exec while the pipe
  // ends they came from close.
  dup2(input, 0);
  dup2(out, 1);
  dup2(err, 2);
  if (launch.fileSizeLimit >= 0) Limit(RLIMIT_FSIZE, launch.fileSizeLimit);
  if (launch.addressSpaceLimit >= 0) {
    Limit(RLIMIT_CORE, 0);
    Limit(RLIMIT_AS, launch.addressSpaceLimit);
  }
  if (launch.withoutFdLinks) {
    std::string fds = "/proc/" + std::to_string(getpid()) + "/fd";
    // Making the mounts private first keeps the tmpfs from spreading to the test's own namespace.
    // This must come before the change of user, since mounting needs privileges.
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", fds.c_str(), "tmpfs", 0, nullptr) != 0) {
      _exit(125);
    }
  }
  if (launch.user != 0) {
    struct passwd* account = getpwuid(launch.user);
    // The user id goes last: after setuid the process may no longer change its groups.
    if (account == nullptr || setgroups(0, nullptr) != 0 || setgid(account->pw_gid) != 0 ||
        setuid(launch.user) != 0) {
      _exit(126);
    }
  }
  if (!launch.directory.empty() && chdir(launch.directory.c_str()) != 0) _exit(127);
  if (launch.body) {
    launch.body();
    std::exit(0);
  }
  // No PATH search, and a relative program is resolved from the launch's directory. A failed exec
  // shows only as exit code 127; Start still returns true.
  execve(argv[0], argv, envp);
  _exit(127);
}

}  // namespace

// Exit code 3 gives exitCode 3 and signal 0; death by SIGKILL gives exitCode -1 and signal 9.
RunResult ResultOf(int waitStatus) {
  RunResult result;
  if (WIFEXITED(waitStatus)) result.exitCode = WEXITSTATUS(waitStatus);
  if (WIFSIGNALED(waitStatus)) result.signal = WTERMSIG(waitStatus);
  return result;
}

Child::~Child() {
  if (pid_ > 0 && !ended_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (outputFd_ >= 0) close(outputFd_);
  if (errorFd_ >= 0) close(errorFd_);
}

bool Child::Start(const Launch& launch) {
  int out[2];
  int err[2];
  int execGate[2];
  if (pipe2(out, O_CLOEXEC) != 0) return false;
  if (pipe2(err, O_CLOEXEC) != 0) return false;
  if (pipe2(execGate, O_CLOEXEC) != 0) return false;
  std::vector<std::string> env = EnvironmentOf(launch);
  std::vector<char*> envp;
  // These pointers lead into env's strings, so env must not grow or go away before the exec.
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
    // Left open, it would hold Start in its read until the body had ended.
    if (launch.body) close(execGate[1]);  // no exec will close it
    BecomeLaunched(launch, out[1], err[1], argv.data(), envp.data());
  }
  close(out[1]);
  close(err[1]);
  // The parent's own copy must go, or the read below would never see the end of the pipe.
  close(execGate[1]);
  char ignored;
  // Nothing is ever written here; read returns 0 once the exec, or an early exit of the child,
  // closes the last writing end.
  while (read(execGate[0], &ignored, 1) > 0) {
  }
  close(execGate[0]);
  outputFd_ = out[0];
  errorFd_ = err[0];
  fcntl(outputFd_, F_SETFL, O_NONBLOCK);
  fcntl(errorFd_, F_SETFL, O_NONBLOCK);
  return true;
}

const std::string& Child::Output() {
  Drain();
  return output_;
}

const std::string& Child::Errors() {
  Drain();
  return errors_;
}

bool Child::WaitForText(const std::string& (Child::*captured)(), const std::string& text, int boundMs) {
  auto end = After(boundMs);
  while ((this->*captured)().find(text) == std::string::npos) {
    // Searches once more, because the child may have written the text between the last search and
    // its end.
    if (MillisecondsLeft(end) == 0 || !Running()) return (this->*captured)().find(text) != std::string::npos;
    WaitForData(std::min(MillisecondsLeft(end), 50));
  }
  return true;
}

bool Child::WaitForOutput(const std::string& text, int boundMs) { return WaitForText(&Child::Output, text, boundMs); }

bool Child::WaitForErrors(const std::string& text, int boundMs) { return WaitForText(&Child::Errors, text, boundMs); }

void Child::WaitForGrowth(size_t size, int boundMs) {
  auto end = After(boundMs);
  while (Output().size() <= size && Running() && MillisecondsLeft(end) > 0) {
    WaitForData(std::min(MillisecondsLeft(end), 50));
  }
}

bool Child::Running() {
  if (ended_ || pid_ <= 0) return false;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) != pid_) return true;
  ended_ = true;
  result_ = ResultOf(status);
  return false;
}

bool Child::StaysRunningFor(int boundMs) {
  auto end = After(boundMs);
  while (MillisecondsLeft(end) > 0) {
    if (!Running()) return false;
    // Short waits with a drain after each keep the pipes from filling up, which would block the
    // child and distort the answer.
    WaitForData(std::min(MillisecondsLeft(end), 20));
    Drain();
  }
  return Running();
}

RunResult Child::Wait(int boundMs) {
  auto end = After(boundMs);
  while (Running() && MillisecondsLeft(end) > 0) {
    WaitForData(std::min(MillisecondsLeft(end), 50));
    Drain();
  }
  if (Running()) {
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    ended_ = true;
    // A child stopped at the bound reports exitCode -1 and signal 0, unlike one that died of a
    // signal by itself.
    result_ = RunResult();
  }
  // Bytes written just before the end are still in the pipes and are collected here.
  Drain();
  RunResult result = result_;
  result.output = output_;
  size_t progress = output_.find(kProgressStart);
  if (progress == std::string::npos) progress = 0;
  result.console = output_.substr(progress);
  result.errors = errors_;
  return result;
}

void Child::WaitForData(int ms) {
  struct pollfd p[2] = {{outputFd_, POLLIN, 0}, {errorFd_, POLLIN, 0}};
  poll(p, 2, ms);
}

// Each loop stops at end of file or, since the descriptors do not block, when nothing is waiting.
void Child::Drain() {
  char buffer[65536];
  ssize_t n;
  while ((n = read(outputFd_, buffer, sizeof buffer)) > 0) output_.append(buffer, static_cast<size_t>(n));
  while ((n = read(errorFd_, buffer, sizeof buffer)) > 0) errors_.append(buffer, static_cast<size_t>(n));
}

RunResult RunProgramWith(const Launch& launch, int boundMs) {
  Child child;
  if (!child.Start(launch)) return RunResult();
  return child.Wait(boundMs);
}

RunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::string& directory, const std::string& input) {
  Launch launch;
  launch.program = program;
  launch.args = args;
  launch.directory = directory;
  if (input.empty()) return RunProgramWith(launch);
  int inPipe[2];
  if (pipe2(inPipe, O_CLOEXEC) != 0) return {};
  // Small inputs only: the pipe buffer takes them without a reader.
  ssize_t ignored = write(inPipe[1], input.data(), input.size());
  (void)ignored;
  // With the writing end closed, the program meets end of file after the bytes.
  close(inPipe[1]);
  launch.input = inPipe[0];
  RunResult result = RunProgramWith(launch);
  close(inPipe[0]);
  return result;
}

// The body works on the child's copy of memory, so variables it changes stay unchanged in the
// test; only output and exit code come back.
RunResult RunInChild(const std::function<void()>& body) {
  Launch launch;
  launch.body = body;
  return RunProgramWith(launch);
}

RunResult RunWithFileSizeLimit(long long limitBytes, const std::function<bool()>& body) {
  Launch launch;
  launch.fileSizeLimit = limitBytes;
  launch.body = [&] {
    signal(SIGXFSZ, SIG_IGN);
    std::exit(body() ? 0 : 1);
  };
  return RunProgramWith(launch);
}

Writer Writer::IntoFifo(const std::string& path, const std::string& bytes) {
  mkfifo(path.c_str(), 0600);
  return Writer(path, -1, bytes);
}

Writer Writer::IntoPipe(const std::string& bytes) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return Writer("", -1, "");
  Writer writer("", fds[1], bytes);
  // Only the writer process keeps this end, so the reader gets end of file when it finishes.
  close(fds[1]);
  writer.readFd_ = fds[0];
  return writer;
}

// The source is left with -1 in both fields, so its destructor neither closes the descriptor nor
// kills the process.
Writer::Writer(Writer&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), readFd_(std::exchange(other.readFd_, -1)) {}

Writer::~Writer() {
  if (readFd_ >= 0) close(readFd_);
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);  // one that was never read from is still waiting
  waitpid(pid_, nullptr, 0);
}

Writer::Writer(const std::string& fifo, int fd, const std::string& bytes) {
  pid_ = fork();
  if (pid_ != 0) return;
  // Opening a FIFO for writing blocks until a reader comes; here that holds up only the child.
  if (fd < 0) fd = open(fifo.c_str(), O_WRONLY);
  size_t done = 0;
  while (fd >= 0 && done < bytes.size()) {
    // A write may take only part: if 65536 of 100000 bytes go, the next starts there with 34464
    // left.
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  _exit(0);
}
