// The board's lock on POSIX: an exclusive flock on KW_TALLY.LCK, a regular
// file opened without following a link, whose permissions give read and
// write to exactly the classes of users (owner, group, others) who may write
// the board directory, and whose group is the directory's.
#include "platform/board_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "platform/board_files.h"
#include "platform/fault_injection.h"
#include "platform/file_names.h"
#include "platform/phase_status.h"
#include "platform/program_exit.h"

namespace {

constexpr int kPollMs = 50;
constexpr int kLongWaitMs = 3000;
constexpr int kMaxAttempts = 100;  // a name that keeps changing under us

mode_t LockModeFor(const struct stat& board) {
  mode_t mode = 0;
  if (board.st_mode & S_IWUSR) mode |= S_IRUSR | S_IWUSR;
  if (board.st_mode & S_IWGRP) mode |= S_IRGRP | S_IWGRP;
  if (board.st_mode & S_IWOTH) mode |= S_IROTH | S_IWOTH;
  return mode;
}

// The lock file, opened afresh: a link or anything but a regular file under
// the name is removed first, never opened.
int OpenLockFile(const struct stat& board) {
  mode_t mode = LockModeFor(board);
  int fd = open(kLockName, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode);
  struct stat st;
  if (fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    if (st.st_uid == geteuid()) {
      IgnoreResult(fchown(fd, static_cast<uid_t>(-1), board.st_gid) == 0);  // as the board's group allows
      IgnoreResult(fchmod(fd, mode) == 0);
    }
    return fd;
  }
  if (fd >= 0) close(fd);
  RemoveEntryQuietly(kLockName);
  return -1;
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

}  // namespace

bool LockBoard(void (*onLongWait)()) {
  if (FaultOnPath(FaultKind::kLock, kLockName)) return false;
  struct stat board;
  if (stat(".", &board) != 0) return false;
  if (held.fd >= 0) {
    if (held.board == board.st_dev && held.boardInode == board.st_ino && NameHoldsLockedFile(held.fd)) return true;
    close(held.fd);
    held = HeldLock();
  }
  int waitedMs = 0;
  bool told = false;
  for (int attempt = 0; attempt < kMaxAttempts;) {
    CheckBreak();
    int fd = OpenLockFile(board);
    if (fd < 0) {
      ++attempt;
      continue;
    }
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      if (errno != EWOULDBLOCK && errno != EINTR) {
        close(fd);
        return false;
      }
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
    close(fd);
    ++attempt;
  }
  return false;
}
