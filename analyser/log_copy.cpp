// Private copies of logs that can be read only once. The copy is made with
// mkstemp in $TMPDIR (or /tmp) and unlinked at once, so nothing is left
// behind however the run ends; its descriptor stays open for the run, and
// each reading opens it afresh through /dev/fd, at its start.
#include "analyser/log_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/dos_file.h"
#include "platform/file_names.h"

namespace {

constexpr size_t kCopyBuffer = 1 << 16;

struct LogCopy {
  std::string logName;
  int fd = -1;  // -1: the copy failed
};

std::vector<LogCopy> copies;  // one per log name, at most two

// A directory or a missing name is no log to copy: opening it fails as usual.
bool NeedsCopy(const ShortString<255>& logName) {
  struct stat st;
  if (stat(ResolveName(logName.view()).c_str(), &st) != 0) return false;
  return !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

int MakePrivateFile() {
  const char* directory = std::getenv("TMPDIR");
  std::string pattern = std::string(directory != nullptr && *directory != '\0' ? directory : "/tmp") +
                        "/kw_log_XXXXXX";
  int fd = mkostemp(pattern.data(), O_CLOEXEC);
  if (fd >= 0) unlink(pattern.c_str());
  return fd;
}

bool WriteAll(int fd, const char* bytes, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// The whole log into a private file; -1 when any read or write fails.
int CopyLog(const ShortString<255>& logName) {
  int fd = MakePrivateFile();
  DosFile source;
  bool ok = fd >= 0 && source.OpenExisting(logName.view(), DosFile::Access::kRead);
  std::vector<char> buffer(kCopyBuffer);
  while (ok) {
    size_t got = 0;
    if (!source.Read(buffer.data(), buffer.size(), &got)) ok = false;
    if (!ok || got == 0) break;
    if (!WriteAll(fd, buffer.data(), got)) ok = false;
  }
  if (source.is_open() && !source.Close()) ok = false;
  if (ok) return fd;
  if (fd >= 0) close(fd);
  return -1;
}

const LogCopy* FindCopy(const ShortString<255>& logName) {
  for (const LogCopy& copy : copies) {
    if (copy.logName == logName.view()) return &copy;
  }
  return nullptr;
}

}  // namespace

bool OpenLog(TextReader* reader, const ShortString<255>& logName) {
  const LogCopy* copy = FindCopy(logName);
  if (copy == nullptr) {
    if (!NeedsCopy(logName)) return reader->Open(logName.view());
    copies.push_back({logName.str(), CopyLog(logName)});
    copy = &copies.back();
  }
  if (copy->fd < 0) return false;
  return reader->Open("/dev/fd/" + std::to_string(copy->fd));
}
