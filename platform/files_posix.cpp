// The file services on a POSIX system: DOS names found on a case-sensitive
// disk, DosFile on descriptors, and the operations on names. Every system
// call of a file operation asks the fault seam first, and every wait that a
// signal interrupts gives Ctrl-Break its chance before it goes on.
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/fsuid.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "common/code_page.h"
#include "common/phase_status.h"
#include "common/program_exit.h"
#include "platform/dos_file.h"
#include "common/failure_cause.h"
#include "platform/fault_injection.h"
#include "platform/file_names.h"
#include "platform/host_handle.h"
#include "platform/open_entry_posix.h"
#include "platform/replace_set.h"

namespace {

// ---- Names ----

bool EntryStat(const std::string& path, struct stat* st) { return lstat(path.c_str(), st) == 0; }
bool EntryExists(const std::string& path) {
  struct stat st;
  return EntryStat(path, &st);
}

// Names match when they upper-case to the same bytes, the rule the programs
// upper-case every name with; so "files.log" finds FILES.LOG and a name
// holding a lower-case Nordic letter finds its entry too.
bool SameUpperCased(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (UpperCaseByte(a[i]) != UpperCaseByte(b[i])) return false;
  }
  return true;
}

// Accounts other than its owner may make names in a directory whose group or
// other write bit is set; every account may where the other write bit is.
bool OthersMayWrite(const struct stat& directory) { return (directory.st_mode & (S_IWGRP | S_IWOTH)) != 0; }
bool EveryoneMayWrite(const struct stat& directory) { return (directory.st_mode & S_IWOTH) != 0; }

// An entry of this run's user or of the owner of the directory that holds
// it; any other was made by an account that may only add names there.
bool OwnersEntry(const struct stat& entry, const struct stat& directory) {
  return entry.st_uid == geteuid() || entry.st_uid == directory.st_uid;
}

// The entry of the directory that stands for the name without case; empty
// when there is none. Of several, the first in byte order, so the choice
// does not depend on the order the directory happens to list them in. For a
// log in a directory where other accounts may make names (shared is then the
// directory's status), the exact name competes with its twins, and the
// entries of this run's user and of the directory's owner come before all
// others, so that a name another account adds beside the board's own log
// does not replace it; where every account may make names, another
// account's entries do not count.
std::string FindMatch(const std::string& directory, std::string_view name, const struct stat* shared) {
  std::string best;
  int bestRank = 0;  // 2 for another account's entry, plus 1 for not the exact name: the smallest wins
  DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
  if (dir == nullptr) return best;
  while (struct dirent* entry = readdir(dir)) {
    std::string_view candidate(entry->d_name);
    if (!SameUpperCased(candidate, name)) continue;
    bool another = false;
    if (shared != nullptr) {
      struct stat st;
      if (fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      another = !OwnersEntry(st, *shared);
      if (another && EveryoneMayWrite(*shared)) continue;
    }
    int rank = (another ? 2 : 0) + (candidate != name ? 1 : 0);
    if (best.empty() || rank < bestRank || (rank == bestRank && candidate < best)) {
      best = candidate;
      bestRank = rank;
    }
  }
  closedir(dir);
  return best;
}

// One component, looked up in the directory that the resolved prefix names.
std::string ResolveComponent(const std::string& prefix, std::string_view component, DosFile::Links links) {
  std::string given(component);
  if (given.empty() || given == "." || given == "..") return given;
  struct stat directory;
  bool shared = links == DosFile::Links::kOwnersOnly &&
                stat(prefix.empty() ? "." : prefix.c_str(), &directory) == 0 && OthersMayWrite(directory);
  if (!shared && EntryExists(prefix + given)) return given;
  std::string match = FindMatch(prefix, component, shared ? &directory : nullptr);
  return match.empty() ? given : match;
}

// ResolveName, with the choice among case twins that a log's name makes
// (kOwnersOnly, above).
std::string ResolveNameFor(std::string_view dosName, DosFile::Links links) {
  std::string resolved;
  size_t begin = 0;
  while (true) {
    size_t slash = dosName.find('/', begin);
    std::string_view component =
        dosName.substr(begin, slash == std::string_view::npos ? std::string_view::npos : slash - begin);
    resolved += ResolveComponent(resolved, component, links);
    if (slash == std::string_view::npos) break;
    resolved += '/';
    begin = slash + 1;
  }
  return resolved;
}

bool OwnerMayWrite(const struct stat& st) { return (st.st_mode & S_IWUSR) != 0; }

// The host path a file created under the DOS name takes: its directories
// resolved, the file's own name as given.
std::string CreatedPath(std::string_view dosName) {
  size_t slash = dosName.rfind('/');
  size_t leaf = slash == std::string_view::npos ? 0 : slash + 1;
  return ResolveName(dosName.substr(0, leaf)) + std::string(dosName.substr(leaf));
}

// Makes way for a file created under the DOS name and gives its host path.
// A directory or a read-only file in the way fails; a symbolic link, a FIFO
// or a device is removed, never opened, and so is an entry that matches the
// name only without case, so that the new file replaces it. The checks look
// at the entry itself (lstat): nothing here follows a link.
bool MakeWayFor(std::string_view dosName, std::string* hostPath) {
  std::string wanted = CreatedPath(dosName);
  std::string existing = ResolveName(dosName);
  struct stat st;
  if (EntryStat(existing, &st)) {
    if (S_ISDIR(st.st_mode)) {
      errno = EISDIR;
      return false;
    }
    bool regular = S_ISREG(st.st_mode);
    if (regular && !OwnerMayWrite(st)) {
      errno = EACCES;
      return false;
    }
    if ((!regular || existing != wanted) && unlink(existing.c_str()) != 0) return false;
  }
  *hostPath = wanted;
  return true;
}

// ---- Waits that Ctrl-Break may end ----

int OpenAtBreakable(int directory, const char* path, int flags, mode_t mode = 0) {
  for (;;) {
    int fd = openat(directory, path, flags | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EINTR) return fd;
    CheckBreak();
  }
}

int OpenBreakable(const std::string& path, int flags, mode_t mode = 0) {
  return OpenAtBreakable(AT_FDCWD, path.c_str(), flags, mode);
}

// Waits until a read of the pipe, FIFO or device will not wait: its first
// bytes are there, or its writer went. The wait looks for a Ctrl-Break now
// and then, not only when a signal cut it short: one that came just before
// the wait began has interrupted nothing.
constexpr int kBreakLookMs = 100;

void WaitForInput(int fd) {
  struct pollfd input = {fd, POLLIN, 0};
  for (;;) {
    int ready = poll(&input, 1, kBreakLookMs);
    if (ready > 0 || (ready < 0 && errno != EINTR)) return;
    CheckBreak();
  }
}

// A FIFO opened without waiting is read once a writer has come: poll tells
// when its first bytes are there, or when it went without giving any (the
// kernel reports no hangup to a reader that no writer has met yet).
void WaitForWriter(int fd) { WaitForInput(fd); }

void SetBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK); }

// ---- Other accounts' links ----

// An account as the kernel judges what it may read: its user, its group and
// all its groups. One without an entry in the user database has only the
// group of the link that stands for it.
struct Account {
  uid_t uid = 0;
  gid_t gid = 0;
  std::vector<gid_t> groups;
};

Account AccountOf(uid_t uid, gid_t linkGroup) {
  Account account{uid, linkGroup, {linkGroup}};
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  struct passwd entry;
  struct passwd* found = nullptr;
  if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) return account;
  account.gid = found->pw_gid;
  std::vector<gid_t> groups(64);
  int count = static_cast<int>(groups.size());
  if (getgrouplist(found->pw_name, found->pw_gid, groups.data(), &count) < 0) {
    groups.resize(static_cast<size_t>(count));
    if (getgrouplist(found->pw_name, found->pw_gid, groups.data(), &count) < 0) count = 0;
  }
  groups.resize(static_cast<size_t>(count));
  account.groups = groups.empty() ? std::vector<gid_t>{found->pw_gid} : groups;
  return account;
}

// What the permission bits let the account read, in the order the kernel
// asks them: the owner's, the group's, the others'.
bool MayRead(const Account& account, const struct stat& file) {
  if (file.st_uid == account.uid) return (file.st_mode & S_IRUSR) != 0;
  bool member = file.st_gid == account.gid ||
                std::find(account.groups.begin(), account.groups.end(), file.st_gid) != account.groups.end();
  return (file.st_mode & (member ? S_IRGRP : S_IROTH)) != 0;
}

// Root's run follows another account's link under that account's file-system
// identity (its user, group and groups) for the rest of the way, so that the
// kernel itself judges what that account could reach and read; it is given
// back as soon as the file is open, before anything waits. Signals wait
// meanwhile, so that no handler runs (and removes a file) as another account.
class BorrowedIdentity {
 public:
  BorrowedIdentity() = default;
  BorrowedIdentity(const BorrowedIdentity&) = delete;
  BorrowedIdentity& operator=(const BorrowedIdentity&) = delete;
  ~BorrowedIdentity() { GiveBack(); }

  bool taken() const { return taken_; }

  // False, with the run's own identity kept, when it cannot be taken.
  bool Take(const Account& account) {
    int count = getgroups(0, nullptr);
    if (count < 0) return false;
    ownGroups_.resize(static_cast<size_t>(count));
    if (getgroups(count, ownGroups_.data()) != count) return false;
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &signals_);
    taken_ = true;
    bool took = setgroups(account.groups.size(), account.groups.data()) == 0;
    setfsgid(account.gid);
    setfsuid(account.uid);
    // setfsuid reports no failure; asked with an id it refuses, it tells the one in force.
    took = took && static_cast<uid_t>(setfsuid(static_cast<uid_t>(-1))) == account.uid &&
           static_cast<gid_t>(setfsgid(static_cast<gid_t>(-1))) == account.gid;
    if (!took) GiveBack();
    return took;
  }

  void GiveBack() {
    if (!taken_) return;
    taken_ = false;
    setfsuid(geteuid());
    setfsgid(getegid());
    IgnoreResult(setgroups(ownGroups_.size(), ownGroups_.data()) == 0);
    sigprocmask(SIG_SETMASK, &signals_, nullptr);
  }

 private:
  bool taken_ = false;
  sigset_t signals_;
  std::vector<gid_t> ownGroups_;
};

// The way a path leads through links to the entry that is no link: the
// directory that holds that entry and the entry itself, both as handles
// (O_PATH) and as what they are, and the accounts other than this run's
// user (and root, who may read anything) whose links led there.
struct Walk {
  Walk() = default;
  Walk(const Walk&) = delete;
  Walk& operator=(const Walk&) = delete;
  ~Walk() { Close(); }
  void Close() {
    if (entry >= 0) close(entry);
    if (directory >= 0) close(directory);
    entry = directory = -1;
  }

  int directory = -1;
  int entry = -1;
  struct stat directoryStat;
  struct stat entryStat;
  std::string leaf;
  std::vector<Account> linkOwners;
};

// A link of another account leads on only to what that account could read
// itself: the file reached must be one that the bits of its mode let the
// account read, and root, who may take the account's identity, walks the
// rest of the way and opens the file as the first such account, so that the
// directories on the way count too.
void FollowAs(const struct stat& link, Walk* walk, BorrowedIdentity* identity) {
  if (link.st_uid == geteuid() || link.st_uid == 0) return;
  for (const Account& owner : walk->linkOwners) {
    if (owner.uid == link.st_uid) return;
  }
  walk->linkOwners.push_back(AccountOf(link.st_uid, link.st_gid));
  if (geteuid() == 0 && !identity->taken()) IgnoreResult(identity->Take(walk->linkOwners.back()));
}

// A symbolic link is followed only when its owner is this user or the owner
// of the directory that holds it, the rule the kernel applies to links in
// shared sticky directories; each link of a chain is checked in turn, and a
// relative one is read from the directory that holds it. A link is read
// through a handle on the link itself, so what is followed is what was
// checked. The walk ends at the first entry that is no link, or at a
// trusted link of the process file system (/dev/stdin leads to
// /proc/self/fd/0), which names an open file rather than a path and is
// followed by the kernel itself; false when a link of another account
// stands in the way or the way ends nowhere.
bool WalkOwnLinks(const std::string& path, Walk* walk, BorrowedIdentity* identity) {
  std::string current = path;
  for (int hops = 0; hops < 40; ++hops) {
    walk->Close();
    size_t slash = current.rfind('/');
    std::string directory = slash == std::string::npos ? "./" : current.substr(0, slash + 1);
    walk->leaf = slash == std::string::npos ? current : current.substr(slash + 1);
    walk->directory = open(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (walk->directory < 0 || fstat(walk->directory, &walk->directoryStat) != 0) return false;
    walk->entry = OpenEntryHandle(walk->directory, walk->leaf.c_str(), &walk->entryStat);
    if (walk->entry < 0) return false;
    if (!S_ISLNK(walk->entryStat.st_mode)) return true;
    if (!OwnersEntry(walk->entryStat, walk->directoryStat)) return false;
    struct statfs fileSystem;
    if (fstatfs(walk->directory, &fileSystem) == 0 && fileSystem.f_type == PROC_SUPER_MAGIC) {
      close(walk->entry);
      walk->entry = openat(walk->directory, walk->leaf.c_str(), O_PATH | O_CLOEXEC);
      return walk->entry >= 0 && fstat(walk->entry, &walk->entryStat) == 0;
    }
    char named[4096];
    ssize_t length = readlinkat(walk->entry, "", named, sizeof named);
    if (length <= 0 || static_cast<size_t>(length) >= sizeof named) return false;
    FollowAs(walk->entryStat, walk, identity);
    std::string next(named, static_cast<size_t>(length));
    current = next.front() == '/' ? next : directory + next;
  }
  return false;
}

// Whether the entry a walk reached may be read as the caller reads it. Every
// account whose link led there must be able to read it. A log is no FIFO,
// socket or device that an account other than the directory's owner (and
// this run's user) made where such accounts may add names, since nobody
// need ever write it, and in a directory that every account may write only
// the entries of this run's user and of the directory's owner are logs. A
// report is a regular file or a FIFO, never a device: opening a serial line
// and closing it hangs up its caller, and an open arms a watchdog.
bool Admits(const Walk& walk, DosFile::Links links) {
  const struct stat& entry = walk.entryStat;
  for (const Account& owner : walk.linkOwners) {
    if (!MayRead(owner, entry)) return false;
  }
  if (links == DosFile::Links::kOwnersOnlyNoDevices) return S_ISREG(entry.st_mode) || S_ISFIFO(entry.st_mode);
  if (links != DosFile::Links::kOwnersOnly || !OthersMayWrite(walk.directoryStat) ||
      OwnersEntry(entry, walk.directoryStat)) {
    return true;
  }
  bool special = S_ISFIFO(entry.st_mode) || S_ISSOCK(entry.st_mode) || S_ISCHR(entry.st_mode) || S_ISBLK(entry.st_mode);
  return !special && !EveryoneMayWrite(walk.directoryStat);
}

// Opens what the path names through trusted links only, and only what
// Admits lets through, deciding on the handles of the walk: what is opened
// is the file that was judged. The open itself never waits; a FIFO read
// that may wait is then waited on as the run's own user.
int OpenThroughOwnLinks(const std::string& path, int flags, DosFile::Links links) {
  int fd = -1;
  int refused = 0;  // why, when the walk or the rules refuse the entry
  {
    BorrowedIdentity identity;
    Walk walk;
    errno = 0;  // a walk the rules stop sets none
    bool walked = WalkOwnLinks(path, &walk, &identity);
    if (!walked || !Admits(walk, links)) {
      // A name that is not there says so; one the rules keep from the run
      // is one it may not have.
      refused = !walked && errno != 0 ? errno : EACCES;
    } else {
      fd = ReopenEntry(walk.entry, walk.entryStat, walk.directory, walk.leaf.c_str(), flags);
    }
  }
  if (refused != 0) {
    errno = refused;
    return -1;
  }
  return fd;
}

// An open never waits in the kernel, where only a signal could end the
// wait: a FIFO that may wait for its writer is waited on after it is open.
void WaitIfAsked(int fd, DosFile::Wait wait) {
  if (wait != DosFile::Wait::kForWriter) return;
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode)) WaitForWriter(fd);
  SetBlocking(fd);
}

// ---- Open files ----

int HostOpen(const std::string& path, DosFile::Access access, DosFile::Links links, DosFile::Wait wait) {
  if (FaultOnPath(FaultKind::kOpen, path)) return -1;
  int flags = access == DosFile::Access::kRead ? O_RDONLY : O_RDWR;
  int fd = links == DosFile::Links::kFollow ? OpenBreakable(path, flags | O_NONBLOCK)
                                            : OpenThroughOwnLinks(path, flags, links);
  if (fd < 0) return -1;
  WaitIfAsked(fd, wait);
  FaultNoteOpened(fd, path);
  return fd;
}

bool HostClose(int fd) {
  FaultNoteClosed(fd);
  // The descriptor is gone after close even when it reports EINTR, so that
  // is not a failure and must not be retried.
  return close(fd) == 0 || errno == EINTR;
}

// What DOS refuses to open: a directory, and a read-only file for writing.
bool MayOpen(const struct stat& st, DosFile::Access access) {
  if (S_ISDIR(st.st_mode)) return false;
  return access == DosFile::Access::kRead || OwnerMayWrite(st);
}

// A file opened for a create, made ready: it must be a regular file its
// owner may write (anything else that raced into the place is refused),
// and is emptied. A file that is empty already is not truncated: a file
// system may take a truncation to nothing for a file being replaced and
// write all that follows out at its close (ext4 does, to keep it over a
// crash), which for a scratch file deleted unread is a flush to the disk of
// all it held (bench/scratch_perftest).
int ReadyForWriting(int fd, const std::string& path) {
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !OwnerMayWrite(st) ||
      (st.st_size != 0 && ftruncate(fd, 0) != 0)) {
    HostClose(fd);
    return -1;
  }
  SetBlocking(fd);
  FaultNoteOpened(fd, path);
  return fd;
}

// A new file under the path, where nothing stands.
int OpenNewFile(const std::string& path) {
  return ReadyForWriting(OpenBreakable(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK, 0666), path);
}

// The file a create writes. Only the run's own regular file under the name,
// with no other name, is written in place; whatever else stands there (a
// link, a FIFO, a device, a file of another account, or one with another
// name, as a hard link planted under the name is) is removed unopened and a
// new file made in its place, so that nothing outside the board is ever
// written. A directory or a read-only file fails, as DOS refuses to create
// over them. What the entry is decides on its handle, not on its name.
int OpenForCreate(const std::string& path) {
  struct stat entry;
  int handle = OpenEntryHandle(AT_FDCWD, path.c_str(), &entry);
  if (handle < 0) return errno == ENOENT ? OpenNewFile(path) : -1;
  bool regular = S_ISREG(entry.st_mode);
  bool refused = S_ISDIR(entry.st_mode) || (regular && !OwnerMayWrite(entry));
  bool inPlace = !refused && regular && entry.st_uid == geteuid() && entry.st_nlink == 1;
  int fd = inPlace ? ReopenEntry(handle, entry, AT_FDCWD, path.c_str(), O_RDWR) : -1;
  close(handle);
  if (fd >= 0) return ReadyForWriting(fd, path);
  if (refused || (unlink(path.c_str()) != 0 && errno != ENOENT)) return -1;
  return OpenNewFile(path);
}

// A new file takes the permissions of the one it replaces, as an editor
// keeps them when it saves over a file; the owner and group only where this
// run may set them. Failures leave the new file's own.
void TakeAttributesOf(const struct stat& old, int fd) {
  IgnoreResult(fchown(fd, old.st_uid, old.st_gid) == 0);  // only root may give a file away
  IgnoreResult(fchmod(fd, old.st_mode & 07777) == 0);
}

void SyncDirectoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  std::string directory = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  IgnoreResult(fsync(fd) == 0);  // not every file system syncs a directory
  close(fd);
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }


}  // namespace

// ---- open_entry_posix.h ----

int OpenEntryHandle(int directory, const char* leaf, struct stat* entry) {
  int handle = openat(directory, leaf, O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (handle >= 0 && fstat(handle, entry) != 0) {
    close(handle);
    return -1;
  }
  return handle;
}

int ReopenEntry(int handle, const struct stat& entry, int directory, const char* leaf, int flags) {
  char opened[32];
  std::snprintf(opened, sizeof opened, "/proc/self/fd/%d", handle);
  int fd = OpenAtBreakable(AT_FDCWD, opened, flags | O_NONBLOCK);
  if (fd >= 0 || errno != ENOENT) return fd;
  // No process file system (a chroot, a mount namespace without /proc).
  fd = OpenAtBreakable(directory, leaf, flags | O_NONBLOCK | O_NOFOLLOW);
  struct stat st;
  if (fd >= 0 && (fstat(fd, &st) != 0 || !SameFile(st, entry))) {
    close(fd);
    errno = ENOENT;
    return -1;
  }
  return fd;
}

namespace {

// ---- Why an operation failed ----

// Notes the failure on the name, for the system's reason (errno), or for
// the given one; false, for the operation to return.
bool Failed(std::string_view name) {
  NoteFailure(name, errno != 0 ? std::strerror(errno) : std::strerror(EIO));
  return false;
}
bool Failed(std::string_view name, int error) {
  errno = error;
  return Failed(name);
}
// A failure the fault seam made: an input/output error, as a failing disk gives.
bool FaultFailed(std::string_view name) { return Failed(name, EIO); }

}  // namespace

// ---- file_names.h ----

std::string ResolveName(std::string_view dosName) { return ResolveNameFor(dosName, DosFile::Links::kFollow); }

// Follows links: DOS sees what a link points to. With kOwnersOnly and
// kOwnersOnlyNoDevices only what DosFile would open through the links it
// would follow exists. Nothing is opened, so a FIFO's writer is left for
// the reading.
bool NameExists(std::string_view dosName, DosFile::Links links) {
  ForgetFailure();
  std::string path = ResolveNameFor(dosName, links);
  if (links == DosFile::Links::kFollow) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return Failed(dosName);
    return !S_ISDIR(st.st_mode) || Failed(dosName, EISDIR);
  }
  int error = 0;
  bool exists = false;
  {
    BorrowedIdentity identity;
    Walk walk;
    errno = 0;  // a walk the rules stop sets none
    bool walked = WalkOwnLinks(path, &walk, &identity);
    if (!walked) {
      error = errno != 0 ? errno : EACCES;
    } else if (S_ISDIR(walk.entryStat.st_mode)) {
      error = EISDIR;
    } else if (!Admits(walk, links)) {
      error = EACCES;
    } else {
      exists = true;
    }
  }
  return exists || Failed(dosName, error);
}

bool IsReadOnly(std::string_view dosName) {
  struct stat st;
  return stat(ResolveName(dosName).c_str(), &st) == 0 && !OwnerMayWrite(st);
}

namespace {

// What keeps a file from being erased, as DOS has it: 0 when nothing does.
int ErasureRefused(const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return EISDIR;
  if (S_ISREG(st.st_mode) && !OwnerMayWrite(st)) return EACCES;
  return 0;
}

}  // namespace

bool EraseFile(std::string_view dosName) {
  ForgetFailure();
  std::string path = ResolveName(dosName);
  if (FaultOnPath(FaultKind::kDelete, path)) return FaultFailed(dosName);
  struct stat st;
  if (!EntryStat(path, &st)) return Failed(dosName);
  if (int refused = ErasureRefused(st)) return Failed(dosName, refused);
  return unlink(path.c_str()) == 0 || Failed(dosName);
}

bool MayErase(std::string_view dosName) {
  ForgetFailure();
  struct stat st;
  if (!EntryStat(ResolveName(dosName), &st)) return true;
  int refused = ErasureRefused(st);
  return refused == 0 || Failed(dosName, refused);
}

void RemoveEntryQuietly(const char* hostPath) {
  struct stat st;
  if (lstat(hostPath, &st) == 0 && !S_ISDIR(st.st_mode)) unlink(hostPath);
}

// ---- host_handle.h ----

bool CloseHostHandle(long handle) { return HostClose(static_cast<int>(handle)); }

// ---- dos_file.h ----

bool DosFile::OpenExisting(std::string_view dosName, Access access, Links links, Wait wait) {
  ForgetFailure();
  if (handle_ >= 0) IgnoreResult(Close());
  errno = 0;
  int fd = HostOpen(ResolveNameFor(dosName, links), access, links, wait);
  if (fd < 0) return Failed(dosName);
  struct stat st;
  bool known = fstat(fd, &st) == 0;
  if (!known || !MayOpen(st, access)) {
    bool directory = known && S_ISDIR(st.st_mode);
    HostClose(fd);
    return Failed(dosName, directory ? EISDIR : EACCES);
  }
  handle_ = fd;
  name_ = dosName;
  mayWait_ = wait == Wait::kForWriter && !S_ISREG(st.st_mode);
  return true;
}

bool DosFile::Create(std::string_view dosName) {
  ForgetFailure();
  if (handle_ >= 0) IgnoreResult(Close());
  std::string path;
  errno = 0;
  if (!MakeWayFor(dosName, &path)) return Failed(dosName, errno != 0 ? errno : EACCES);
  if (FaultOnPath(FaultKind::kCreate, path)) return FaultFailed(dosName);
  int fd = OpenForCreate(path);
  if (fd < 0) return Failed(dosName);
  handle_ = fd;
  name_ = dosName;
  mayWait_ = false;
  return true;
}

bool DosFile::CreateReplacement(std::string_view dosName, std::string_view newName) {
  ForgetFailure();
  if (handle_ >= 0) IgnoreResult(Close());
  std::string original = ResolveName(dosName);
  std::string path(newName);
  struct stat old;
  bool replaces = EntryStat(original, &old);
  if (replaces && S_ISDIR(old.st_mode)) return Failed(dosName, EISDIR);
  if (replaces && S_ISREG(old.st_mode) && !OwnerMayWrite(old)) return Failed(dosName, EACCES);
  if (FaultOnPath(FaultKind::kCreate, path)) return FaultFailed(newName);
  RemoveEntryQuietly(path.c_str());  // a file an earlier run left, or a link planted there
  int fd = OpenNewFile(path);
  if (fd < 0) return Failed(newName);
  RemoveOnAbnormalEnd(path.c_str());
  if (replaces && S_ISREG(old.st_mode)) TakeAttributesOf(old, fd);
  handle_ = fd;
  name_ = newName;
  mayWait_ = false;
  return true;
}

bool DosFile::ReplaceOriginal(std::string_view newName, std::string_view dosName) {
  ForgetFailure();
  std::string from(newName);
  std::string to = CreatedPath(dosName);
  std::string twin = ResolveName(dosName);
  struct stat mine, named;
  if (handle_ < 0 || fstat(static_cast<int>(handle_), &mine) != 0 || !EntryStat(from, &named) ||
      !SameFile(mine, named)) {
    return Failed(newName, ESTALE);
  }
  if (FaultOnPath(FaultKind::kRename, to)) return FaultFailed(dosName);
  if (rename(from.c_str(), to.c_str()) != 0) return Failed(dosName);
  KeepFile(from.c_str());
  // An old report under another letter case goes, as a create would replace it.
  if (twin != to) RemoveEntryQuietly(twin.c_str());
  return true;
}

bool DosFile::Read(void* data, size_t size, size_t* got) {
  ForgetFailure();
  *got = 0;
  int fd = static_cast<int>(handle_);
  if (fd < 0) return Failed(name_, EBADF);
  if (FaultOnFile(FaultKind::kRead, handle_)) return FaultFailed(name_);
  for (;;) {
    if (mayWait_) WaitForInput(fd);
    ssize_t n = read(fd, data, size);
    if (n >= 0) {
      *got = static_cast<size_t>(n);
      FaultNoteBytes(*got);
      return true;
    }
    if (errno != EINTR) return Failed(name_);
    CheckBreak();
  }
}

// ---- reading by mapping ----
//
// A log is read faster from a mapping of it than by copying it into a
// buffer (bench/line_perftest: the reading, 6.8 against 7.5 ns per line). A
// page of the mapping that another process cut from the file while the run
// reads it would end the program with SIGBUS when it is touched; the
// handler puts a page of zeros
// in its place instead and marks the mapping cut, and the next piece taken
// from the mapping fails as a read would. (The handler calls mmap, which on
// Linux is one system call, safe in a handler as the others are.) The
// pages already read are given back a megabyte at a time, so that the
// program's memory stays flat in the lines.

namespace {

constexpr int kMostMappings = 8;
constexpr size_t kReleaseStep = size_t{1} << 20;

struct LiveMapping {
  std::atomic<uintptr_t> begin{0};
  std::atomic<uintptr_t> end{0};
  std::atomic<bool> cut{false};
};
LiveMapping liveMappings[kMostMappings];

size_t PageSize() {
  static const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  return page;
}

void OnBusError(int, siginfo_t* info, void*) {
  int savedErrno = errno;
  uintptr_t address = reinterpret_cast<uintptr_t>(info->si_addr);
  for (LiveMapping& mapping : liveMappings) {
    if (address >= mapping.begin.load() && address < mapping.end.load()) {
      uintptr_t page = address / PageSize() * PageSize();
      mmap(reinterpret_cast<void*>(page), PageSize(), PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
      mapping.cut = true;
      errno = savedErrno;
      return;
    }
  }
  // Not a log's page: the fault takes its usual course when it comes again.
  signal(SIGBUS, SIG_DFL);
  errno = savedErrno;
}

bool GuardMappings() {
  static const bool guarded = [] {
    PageSize();  // known before any handler needs it
    struct sigaction action = {};
    action.sa_sigaction = OnBusError;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    return sigaction(SIGBUS, &action, nullptr) == 0;
  }();
  return guarded;
}

// The block reserved for a mapping of size bytes: a page before the file's
// pages and one after them, both zeros.
size_t BlockSize(size_t size) { return (size + PageSize() - 1) / PageSize() * PageSize() + 2 * PageSize(); }
char* BlockOf(const FileMapping& mapping) { return const_cast<char*>(mapping.data) - PageSize(); }

}  // namespace

bool DosFile::MapForReading(size_t padding, FileMapping* mapping) {
  struct stat st;
  int fd = static_cast<int>(handle_);
  if (fd < 0 || padding > PageSize() || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 ||
      !GuardMappings()) {
    return false;
  }
  size_t size = static_cast<size_t>(st.st_size);
  int slot = 0;
  while (slot < kMostMappings && liveMappings[slot].end.load() != 0) ++slot;
  if (slot == kMostMappings) return false;
  // The zero pages first, then the file over all but the first and last.
  void* block = mmap(nullptr, BlockSize(size), PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED) return false;
  char* data = static_cast<char*>(block) + PageSize();
  if (mmap(data, size, PROT_READ, MAP_PRIVATE | MAP_FIXED, fd, 0) == MAP_FAILED ||
      lseek(fd, st.st_size, SEEK_SET) != st.st_size) {
    munmap(block, BlockSize(size));
    return false;
  }
  LiveMapping& live = liveMappings[slot];
  live.cut = false;
  live.begin = reinterpret_cast<uintptr_t>(data);
  live.end = reinterpret_cast<uintptr_t>(data + size);
  *mapping = {data, size, 0, slot};
  return true;
}

namespace {

// The reason a mapped file that was cut fails with.
bool CutFailed(std::string_view name) {
  NoteFailure(name, "cut short by another process while it was read");
  return false;
}

}  // namespace

bool DosFile::TakeMapped(FileMapping* mapping, size_t from, size_t size) {
  ForgetFailure();
  if (handle_ < 0 || mapping->slot < 0) return Failed(name_, EBADF);
  if (FaultOnFile(FaultKind::kRead, handle_)) return FaultFailed(name_);
  if (liveMappings[mapping->slot].cut.load()) return CutFailed(name_);
  FaultNoteBytes(size);
  if (from >= mapping->released + 2 * kReleaseStep) {
    madvise(const_cast<char*>(mapping->data) + mapping->released, kReleaseStep, MADV_DONTNEED);
    mapping->released += kReleaseStep;
  }
  return true;
}

bool DosFile::FinishMapped(FileMapping* mapping) {
  ForgetFailure();
  struct stat st;
  bool whole = mapping->slot >= 0 && !liveMappings[mapping->slot].cut.load() && handle_ >= 0 &&
               fstat(static_cast<int>(handle_), &st) == 0 && static_cast<size_t>(st.st_size) >= mapping->size;
  Unmap(mapping);
  return whole || CutFailed(name_);
}

void DosFile::Unmap(FileMapping* mapping) {
  if (mapping->slot < 0) return;
  LiveMapping& live = liveMappings[mapping->slot];
  live.begin = 0;
  live.end = 0;
  munmap(BlockOf(*mapping), BlockSize(mapping->size));
  *mapping = {};
}

// A short write is carried on until all is written or the disk says no.
bool DosFile::Write(const void* data, size_t size) {
  ForgetFailure();
  int fd = static_cast<int>(handle_);
  if (fd < 0) return Failed(name_, EBADF);
  if (FaultOnFile(FaultKind::kWrite, handle_)) return FaultFailed(name_);
  FaultNoteBytes(size);
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = write(fd, bytes, size);
    if (n < 0 && errno == EINTR) {
      CheckBreak();
      continue;
    }
    if (n <= 0) return Failed(name_, n == 0 ? ENOSPC : errno);
    bytes += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool DosFile::Seek(int64_t offset) {
  ForgetFailure();
  if (handle_ < 0) return Failed(name_, EBADF);
  if (FaultOnFile(FaultKind::kSeek, handle_)) return FaultFailed(name_);
  if (offset < 0) return Failed(name_, EINVAL);
  return lseek(static_cast<int>(handle_), offset, SEEK_SET) >= 0 || Failed(name_);
}

bool DosFile::ModificationTime(FileTime* time) {
  ForgetFailure();
  struct stat st;
  if (handle_ < 0) return Failed(name_, EBADF);
  if (FaultOnFile(FaultKind::kTime, handle_)) return FaultFailed(name_);
  if (fstat(static_cast<int>(handle_), &st) != 0) return Failed(name_);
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

bool DosFile::Sync() {
  ForgetFailure();
  if (handle_ < 0) return Failed(name_, EBADF);
  if (FaultOnFile(FaultKind::kSync, handle_)) return FaultFailed(name_);
  return fsync(static_cast<int>(handle_)) == 0 || Failed(name_);
}


bool DosFile::Identity(FileId* id) {
  struct stat st;
  if (handle_ < 0 || fstat(static_cast<int>(handle_), &st) != 0) return false;
  *id = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
  return true;
}

bool DosFile::OwnedByBoardAccount() {
  struct stat st, board;
  if (handle_ < 0 || fstat(static_cast<int>(handle_), &st) != 0 || stat(".", &board) != 0) return false;
  return S_ISREG(st.st_mode) && st.st_nlink == 1 &&
         (st.st_uid == geteuid() || st.st_uid == 0 || st.st_uid == board.st_uid);
}

bool IdentityOfName(std::string_view dosName, FileId* id) {
  struct stat st;
  if (stat(ResolveName(dosName).c_str(), &st) != 0) return false;
  *id = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
  return true;
}

// ---- replace_set.h ----

namespace {

// A rename can put a new file in the place: no directory stands there, nor
// a read-only file (DOS's attribute), nor one the file system keeps from
// being replaced (immutable, append-only).
bool PlaceReady(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return errno == ENOENT;
  if (S_ISDIR(st.st_mode)) {
    errno = EISDIR;
    return false;
  }
  if (!S_ISREG(st.st_mode)) return true;
  if (!OwnerMayWrite(st)) {
    errno = EACCES;
    return false;
  }
  int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return true;  // the rename itself will tell
  int flags = 0;
  bool kept = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0;
  close(fd);
  errno = kept ? EPERM : 0;
  return !kept;
}

}  // namespace

bool ReplaceSet(std::span<Replacement> set) {
  for (const Replacement& replacement : set) {
    errno = 0;
    if (replacement.file != nullptr && !PlaceReady(ResolveName(replacement.dosName))) {
      return Failed(replacement.dosName, errno != 0 ? errno : EPERM);
    }
  }
  bool published = true;
  std::vector<std::string> directories;
  for (Replacement& replacement : set) {
    if (replacement.file == nullptr) continue;
    if (!replacement.file->ReplaceOriginal(replacement.newName, replacement.dosName)) {
      published = false;
      break;
    }
    IgnoreResult(replacement.file->Close());  // synced and in place: a failed close loses nothing
    replacement.file = nullptr;
    std::string to = CreatedPath(replacement.dosName);
    size_t slash = to.rfind('/');
    std::string directory = slash == std::string::npos ? "." : to.substr(0, slash + 1);
    if (std::find(directories.begin(), directories.end(), directory) == directories.end()) {
      directories.push_back(directory);
    }
  }
  for (const std::string& directory : directories) SyncDirectoryOf(directory + "/");
  return published;
}

bool ChangeDirectory(std::string_view path) { return chdir(std::string(path).c_str()) == 0; }

std::string LastFailureReason() { return std::strerror(errno); }
