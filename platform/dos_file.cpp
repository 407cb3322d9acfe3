// DosFile: open files on the host's descriptors. Every disk operation on an
// open file passes through the small Host* functions at the top, one per kind
// of operation, so that each kind can be watched or made to fail in one place.
#include "platform/dos_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <string>
#include <utility>

#include "platform/fault_injection.h"
#include "platform/file_names.h"

namespace {

int HostOpen(const std::string& path, DosFile::Access access) {
  if (FaultOnPath(FaultKind::kOpen, path)) return -1;
  int flags = (access == DosFile::Access::kReadWrite ? O_RDWR : O_RDONLY) | O_CLOEXEC;
  if (access == DosFile::Access::kReadNoWait) flags |= O_NONBLOCK;
  int fd;
  do {
    fd = open(path.c_str(), flags);
  } while (fd < 0 && errno == EINTR);
  if (fd >= 0) FaultNoteOpened(fd, path);
  return fd;
}

int HostCreate(const std::string& path) {
  if (FaultOnPath(FaultKind::kCreate, path)) return -1;
  int fd;
  do {
    fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd >= 0) FaultNoteOpened(fd, path);
  return fd;
}

// mkostemp makes the file under a fresh name, which goes again at once.
int HostCreateTemporary() {
  const char* folder = std::getenv("TMPDIR");
  std::string pattern = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/kw_XXXXXX";
  if (FaultOnPath(FaultKind::kCreate, pattern)) return -1;
  int fd = mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) return -1;
  unlink(pattern.c_str());
  FaultNoteOpened(fd, pattern);
  return fd;
}

bool HostRead(int fd, void* data, size_t size, size_t* got) {
  if (FaultOnFile(FaultKind::kRead, fd)) return false;
  ssize_t n;
  do {
    n = read(fd, data, size);
  } while (n < 0 && errno == EINTR);
  if (n < 0) return false;
  *got = static_cast<size_t>(n);
  FaultNoteBytes(*got);
  return true;
}

// A short write is carried on until all is written or the disk says no.
bool HostWrite(int fd, const void* data, size_t size) {
  if (FaultOnFile(FaultKind::kWrite, fd)) return false;
  FaultNoteBytes(size);
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool HostSeek(int fd, int64_t offset) {
  if (FaultOnFile(FaultKind::kSeek, fd)) return false;
  return offset >= 0 && lseek(fd, offset, SEEK_SET) >= 0;
}

bool HostStat(int fd, struct stat* st) { return fstat(fd, st) == 0; }

bool HostPosition(int fd, int64_t* offset) {
  if (FaultOnFile(FaultKind::kPosition, fd)) return false;
  off_t at = lseek(fd, 0, SEEK_CUR);
  if (at < 0) return false;
  *offset = at;
  return true;
}

// The descriptor is gone after close even when it reports EINTR, so that is
// not a failure and must not be retried.
bool HostClose(int fd) {
  FaultNoteClosed(fd);
  return close(fd) == 0 || errno == EINTR;
}

// What DOS refuses to open: a directory, and a read-only file for writing.
bool MayOpen(int fd, DosFile::Access access) {
  struct stat st;
  if (!HostStat(fd, &st) || S_ISDIR(st.st_mode)) return false;
  return access != DosFile::Access::kReadWrite || (st.st_mode & S_IWUSR) != 0;
}

}  // namespace

DosFile::~DosFile() {
  if (fd_ >= 0) HostClose(fd_);
}

DosFile::DosFile(DosFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

DosFile& DosFile::operator=(DosFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) HostClose(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

bool DosFile::OpenExisting(std::string_view dos_name, Access access) {
  if (fd_ >= 0) Close();
  int fd = HostOpen(ResolveName(dos_name), access);
  if (fd < 0) return false;
  if (!MayOpen(fd, access)) {
    HostClose(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

bool DosFile::Create(std::string_view dos_name) {
  if (fd_ >= 0) Close();
  std::string path;
  if (!PrepareCreate(dos_name, &path)) return false;
  int fd = HostCreate(path);
  if (fd < 0) return false;
  fd_ = fd;
  return true;
}

bool DosFile::CreateTemporary() {
  if (fd_ >= 0) Close();
  fd_ = HostCreateTemporary();
  return fd_ >= 0;
}

bool DosFile::Reopen(DosFile* other) const {
  if (fd_ < 0) return false;
  if (other->fd_ >= 0) other->Close();
  // A new open of the descriptor's file, not a dup: its position is its own.
  other->fd_ = HostOpen("/dev/fd/" + std::to_string(fd_), Access::kRead);
  return other->fd_ >= 0;
}

bool DosFile::Read(void* data, size_t size, size_t* got) {
  *got = 0;
  return fd_ >= 0 && HostRead(fd_, data, size, got);
}

bool DosFile::Write(const void* data, size_t size) { return fd_ >= 0 && HostWrite(fd_, data, size); }

bool DosFile::Seek(int64_t offset) { return fd_ >= 0 && HostSeek(fd_, offset); }

bool DosFile::Size(int64_t* size) {
  struct stat st;
  if (fd_ < 0 || FaultOnFile(FaultKind::kSize, fd_) || !HostStat(fd_, &st)) return false;
  *size = st.st_size;
  return true;
}

bool DosFile::Position(int64_t* offset) { return fd_ >= 0 && HostPosition(fd_, offset); }

bool DosFile::ModificationTime(FileTime* time) {
  struct stat st;
  if (fd_ < 0 || FaultOnFile(FaultKind::kTime, fd_) || !HostStat(fd_, &st)) return false;
  struct tm local;
  if (localtime_r(&st.st_mtime, &local) == nullptr) return false;
  time->year = local.tm_year + 1900;
  time->month = local.tm_mon + 1;
  time->day = local.tm_mday;
  time->hour = local.tm_hour;
  time->minute = local.tm_min;
  time->second = local.tm_sec;
  return true;
}

// A close made to fail still gives the descriptor back, as a failing close does.
bool DosFile::Close() {
  if (fd_ < 0) return false;
  int fd = std::exchange(fd_, -1);
  bool fail = FaultOnFile(FaultKind::kClose, fd);
  return HostClose(fd) && !fail;
}
