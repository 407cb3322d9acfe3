// The board's lock on POSIX: an exclusive flock on KW_TALLY.LCK, a regular
// file in the board that every account that may write the board may open for
// reading (a flock needs no more), so that a run of any of them holds off the
// runs of all the others. A run that makes the file gives it to the board
// directory's owner and group, readable by exactly the classes of users who
// may write the board. A file found under the name is only opened for
// reading, never changed: a hard link planted there to a file outside the
// board is neither written nor given new permissions.
#include "platform/board_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "common/board_files.h"
#include "common/failure_cause.h"
#include "common/phase_status.h"
#include "common/program_exit.h"
#include "platform/fault_injection.h"
#include "platform/file_names.h"
#include "platform/open_entry_posix.h"

namespace {

constexpr int kPollMs = 50;
constexpr int kLongWaitMs = 3000;
// Mishaps on the way to the lock: an entry of another kind removed from
// under its name, a file that cannot be opened (one just made by another
// run, not yet given to the board), a file gone before it was waited on.
// Waiting for another run is none: a waiter waits for as long as it takes.
constexpr int kMaxMishaps = 100;

mode_t LockModeFor(const struct stat& board) {
  mode_t mode = 0;
  if (board.st_mode & S_IWUSR) mode |= S_IRUSR;
  if (board.st_mode & S_IWGRP) mode |= S_IRGRP;
  if (board.st_mode & S_IWOTH) mode |= S_IROTH;
  return mode;
}

// A lock file this run has just made goes to the board's owner and group,
// so that the owner's bits of its mode are the board owner's. Only root may
// give a file away; another account gives the group where it is a member.
void GiveToBoard(int fd, const struct stat& board) {
  if (fchown(fd, board.st_uid, board.st_gid) != 0) {
    IgnoreResult(fchown(fd, static_cast<uid_t>(-1), board.st_gid) == 0);
  }
  IgnoreResult(fchmod(fd, LockModeFor(board)) == 0);
}

enum class Found { kLockFile, kAgain, kMishap, kFailure };

// The lock file, open for reading (*fd). What stands under the name
// decides, as its handle shows it: nothing, and this run makes the file
// (O_EXCL, so that only a file it made is given away); a regular file is
// opened as it is; a directory fails; anything else (a link, a FIFO, a
// device) is removed without being opened.
Found OpenLockFile(const struct stat& board, int* fd) {
  struct stat entry;
  int handle = OpenEntryHandle(AT_FDCWD, kLockName, &entry);
  if (handle < 0) {
    if (errno != ENOENT) return Found::kFailure;
    *fd = open(kLockName, O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, LockModeFor(board));
    if (*fd >= 0) {
      GiveToBoard(*fd, board);
      return Found::kLockFile;
    }
    return errno == EEXIST ? Found::kAgain : Found::kFailure;  // another run made it first
  }
  Found found = Found::kLockFile;
  if (S_ISDIR(entry.st_mode)) {
    found = Found::kFailure;
  } else if (!S_ISREG(entry.st_mode)) {
    found = unlink(kLockName) == 0 || errno == ENOENT ? Found::kMishap : Found::kFailure;
  } else {
    *fd = ReopenEntry(handle, entry, AT_FDCWD, kLockName, O_RDONLY);
    if (*fd < 0) found = errno == EACCES || errno == ENOENT ? Found::kMishap : Found::kFailure;
  }
  close(handle);
  return found;
}

void Pause() {
  struct timespec pause = {0, kPollMs * 1000000L};
  nanosleep(&pause, nullptr);  // a signal ends it early; Ctrl-Break is checked next
}

// The name still holds the file whose lock this run has: a run that waited
// on a file the previous holder removed must start again on the new one.
bool NameHoldsLockedFile(int fd) {
  struct stat held, named;
  return fstat(fd, &held) == 0 && lstat(kLockName, &named) == 0 && held.st_dev == named.st_dev &&
         held.st_ino == named.st_ino;
}

// The lock this process holds, and the board it holds it for: a run locks
// one board, so a second lock of the same board is already had.
struct HeldLock {
  int fd = -1;
  dev_t board = 0;
  ino_t boardInode = 0;
};
HeldLock held;

// The lock could not be had: why, for the run to tell.
bool Refused(int error) {
  NoteFailure(kLockName, std::strerror(error != 0 ? error : EACCES));
  return false;
}

}  // namespace

bool LockBoard(void (*onLongWait)()) {
  ForgetFailure();
  if (FaultOnPath(FaultKind::kLock, kLockName)) return Refused(EIO);
  struct stat board;
  if (stat(".", &board) != 0) return Refused(errno);
  if (held.fd >= 0) {
    if (held.board == board.st_dev && held.boardInode == board.st_ino && NameHoldsLockedFile(held.fd)) return true;
    close(held.fd);
    held = HeldLock();
  }
  int waitedMs = 0;
  bool told = false;
  for (int mishaps = 0; mishaps <= kMaxMishaps;) {
    CheckBreak();
    int fd = -1;
    errno = 0;
    Found found = OpenLockFile(board, &fd);
    if (found == Found::kFailure) return Refused(errno);
    if (found == Found::kAgain) continue;
    if (found == Found::kMishap) {
      ++mishaps;
      Pause();
      continue;
    }
    bool waited = false;
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      if (errno != EWOULDBLOCK && errno != EINTR) {
        int error = errno;
        close(fd);
        return Refused(error);
      }
      waited = true;
      CheckBreak();
      Pause();
      waitedMs += kPollMs;
      if (!told && waitedMs >= kLongWaitMs) {
        told = true;
        onLongWait();
      }
    }
    if (NameHoldsLockedFile(fd)) {
      held = {fd, board.st_dev, board.st_ino};  // stays open, and locked, until the run ends
      RemoveOnAbnormalEnd(kLockName);
      return true;
    }
    // The run that held it removed the file as it ended: the next file
    // under the name is the lock now. Only a file gone before it was ever
    // waited on is a mishap.
    close(fd);
    if (!waited) ++mishaps;
  }
  return Refused(errno);
}
