// The board directory's lock: flock on the directory, held by a descriptor
// that stays open until the program ends.
#include "analyser/board_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "console/console.h"

namespace {

int held_fd = -1;

}  // namespace

bool LockBoardDirectory() {
  if (held_fd >= 0) return true;
  int fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  WriteText({});  // a Ctrl-Break that came before the wait ends the run now
  while (flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) {
      close(fd);
      return false;
    }
    // Ctrl-Break while waiting ends the run, as at any screen write.
    WriteText({});
  }
  held_fd = fd;
  return true;
}
