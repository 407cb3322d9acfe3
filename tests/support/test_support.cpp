// Temporary directories and files for the tests.
#include "tests/support/test_support.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <utility>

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
  // Answered before the stream is opened, so a directory cannot be taken for an empty file.
  if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return "<directory>";
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool PathExists(const std::string& path) {
  struct stat st;
  // lstat looks at the link itself, so a dangling symbolic link still counts as existing.
  return lstat(path.c_str(), &st) == 0;
}

std::string Contents(const TempDir& dir, const std::string& name) {
  return PathExists(dir.File(name)) ? ReadFile(dir.File(name)) : "<none>";
}

ReportSet ReportsIn(const TempDir& dir) {
  return {Contents(dir, "KW_UP10.TXT"), Contents(dir, "KW_DN10.TXT"), Contents(dir, "KW_DNFIL.TXT"),
          Contents(dir, "KW_CALL10.TXT")};
}

void WriteReportSet(const TempDir& dir, const ReportSet& set) {
  const std::pair<const char*, const std::string*> reports[] = {
      {"KW_UP10.TXT", &set.uploads}, {"KW_DN10.TXT", &set.downloads}, {"KW_DNFIL.TXT", &set.files},
      {"KW_CALL10.TXT", &set.callers}};
  for (const auto& [name, bytes] : reports) {
    // Skipping leaves a file already there untouched; it is not deleted.
    if (*bytes != "<none>") WriteFile(dir.File(name), *bytes);
  }
}

ReportSet WriteEarlierReports(const TempDir& dir) {
  const ReportSet earlier{"the earlier KW_UP10.TXT", "the earlier KW_DN10.TXT", "the earlier KW_DNFIL.TXT"};
  WriteReportSet(dir, earlier);
  return earlier;
}

bool SetModificationTime(const std::string& path, int year, int month, int day, int hour, int minute,
                         int second) {
  struct tm t = {};
  // tm counts years from 1900 and months from 0: January 2026 becomes 126 and 0.
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  // The first entry is the access time, the second the modification time; timegm ignores TZ.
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

bool BecomesTrue(const std::function<bool()>& test, int boundMs) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
  // The test runs at least once, even with a bound of 0, and again after each sleep before giving
  // up.
  while (!test()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

char ProcessState(pid_t pid) {
  std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  // The command name in parentheses may itself hold a ')', so the last one counts: in "42 (a) b) S
  // 1" it is at index 8 and the state at 10.
  size_t after = stat.rfind(')');
  return after != std::string::npos && after + 2 < stat.size() ? stat[after + 2] : '?';
}

bool HaveAccounts(Accounts* accounts) {
  struct passwd* nobody = getpwnam("nobody");
  if (nobody == nullptr || geteuid() != 0) return false;
  accounts->owner = *nobody;
  struct passwd* daemon = getpwnam("daemon");
  // owner is already filled here, so the accounts count only when the result is true.
  if (daemon == nullptr) return false;
  accounts->another = *daemon;
  return true;
}

void CopySampleBoard(const TempDir& board) {
  for (const char* log : {"FILES.LOG", "ACTIVITY.LOG"}) {
    WriteFile(board.File(log), ReadFile(std::string(KW_SOURCE_DIR) + "/examples/bbs/" + log));
  }
}
