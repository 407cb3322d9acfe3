// Temporary directories, files and program runs for the tests.
#include "tests/support/test_support.h"

#include "tests/support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "kw_test_XXXXXX").string();
  char* made = mkdtemp(pattern.data());
  path_ = made ? made : "";
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Give back write bits first, so read-only fixtures do not block removal.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add | std::filesystem::perm_options::nofollow, ignored);
  }
  std::filesystem::remove_all(path_, ignored);
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFile(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return "<directory>";
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool PathExists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

namespace {

// Reads the child's output to its end, then waits for it.
RunResult CollectChild(pid_t pid, int outFd) {
  RunResult result;
  char buffer[65536];
  ssize_t n;
  while ((n = read(outFd, buffer, sizeof buffer)) > 0) result.output.append(buffer, static_cast<size_t>(n));
  close(outFd);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

}  // namespace

RunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::string& directory, const std::string& input) {
  child_process::Launch launch;
  launch.program = program;
  launch.args = args;
  launch.directory = directory;
  int inPipe[2];
  if (pipe2(inPipe, O_CLOEXEC) != 0) return {};
  // Small inputs only: the pipe buffer takes them without a reader.
  if (!input.empty()) {
    ssize_t ignored = write(inPipe[1], input.data(), input.size());
    (void)ignored;
  }
  close(inPipe[1]);
  launch.input = inPipe[0];
  child_process::Outcome outcome = child_process::RunProgramWith(launch);
  close(inPipe[0]);
  return {outcome.exitCode, outcome.signal, outcome.output, outcome.errors};
}

RunResult RunInChild(const std::function<void()>& body) {
  int outPipe[2];
  if (pipe(outPipe) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    dup2(outPipe[1], 2);
    close(outPipe[0]);
    body();
    std::exit(0);
  }
  close(outPipe[1]);
  return CollectChild(pid, outPipe[0]);
}

RunResult RunWithFileSizeLimit(long long limitBytes, const std::function<bool()>& body) {
  return RunInChild([&] {
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {static_cast<rlim_t>(limitBytes), static_cast<rlim_t>(limitBytes)};
    setrlimit(RLIMIT_FSIZE, &limit);
    std::exit(body() ? 0 : 1);
  });
}

bool SetModificationTime(const std::string& path, int year, int month, int day, int hour, int minute,
                         int second) {
  struct tm t = {};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  struct timespec times[2] = {{timegm(&t), 0}, {timegm(&t), 0}};
  return utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

void SetReadOnly(const std::string& path, bool readOnly) {
  std::filesystem::permissions(path, std::filesystem::perms::owner_write,
                               readOnly ? std::filesystem::perm_options::remove
                                         : std::filesystem::perm_options::add);
}

std::string Crlf(const std::string& lfText) {
  std::string out;
  for (char c : lfText) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

void CopySampleBoard(const TempDir& board) {
  for (const char* log : {"FILES.LOG", "ACTIVITY.LOG"}) {
    WriteFile(board.File(log), ReadFile(std::string(KW_SOURCE_DIR) + "/examples/bbs/" + log));
  }
}
