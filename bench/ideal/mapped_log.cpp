// Mapping a log over a reserved block of zero pages. This is bench tooling,
// so it calls open and mmap itself instead of going through platform/.
#include "bench/ideal/mapped_log.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

MappedLog::~MappedLog() {
  if (block_ != nullptr) munmap(block_, reserved_);
}

bool MappedLog::Map(const char* name, bool populate) {
  int fd = open(name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat status;
  bool stated = fstat(fd, &status) == 0;
  if (!stated || !S_ISREG(status.st_mode)) {
    int error = stated ? EINVAL : errno;  // the bench boards hold plain files only
    close(fd);
    errno = error;
    return false;
  }
  size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  size_ = static_cast<size_t>(status.st_size);
  reserved_ = (size_ + page - 1) / page * page + kReadBeyond;
  // The zero pages first, then the file over their start: the pages behind
  // the file's last one stay zero pages instead of faulting.
  block_ = mmap(nullptr, reserved_, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block_ == MAP_FAILED) {
    block_ = nullptr;
    close(fd);
    return false;
  }
  if (size_ > 0) {
    int flags = MAP_PRIVATE | MAP_FIXED | (populate ? MAP_POPULATE : 0);
    if (mmap(block_, size_, PROT_READ, flags, fd, 0) == MAP_FAILED) {
      int error = errno;
      close(fd);
      errno = error;
      return false;
    }
  }
  close(fd);
  return true;
}
