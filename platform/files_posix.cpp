// The file services on a POSIX system: DOS names found on a case-sensitive
// disk, DosFile on descriptors, and the operations on names. Every system
// call of a file operation asks the fault seam first, and every wait that a
// signal interrupts gives Ctrl-Break its chance before it goes on.
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>
#include <vector>
#include <algorithm>

#include "platform/code_page.h"
#include "platform/dos_file.h"
#include "platform/fault_injection.h"
#include "platform/file_names.h"
#include "platform/phase_status.h"
#include "platform/program_exit.h"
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

// The entry of the directory that matches the name without case; empty when
// there is none. Of several, the first in byte order, so the choice does not
// depend on the order the directory happens to list them in.
std::string FindCaseTwin(const std::string& directory, std::string_view name) {
  std::string twin;
  DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
  if (dir == nullptr) return twin;
  while (struct dirent* entry = readdir(dir)) {
    std::string_view candidate(entry->d_name);
    if (SameUpperCased(candidate, name) && (twin.empty() || candidate < twin)) twin = candidate;
  }
  closedir(dir);
  return twin;
}

// One component, looked up in the directory that the resolved prefix names.
std::string ResolveComponent(const std::string& prefix, std::string_view component) {
  std::string given(component);
  if (given.empty() || given == "." || given == "..") return given;
  if (EntryExists(prefix + given)) return given;
  std::string twin = FindCaseTwin(prefix, component);
  return twin.empty() ? given : twin;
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
    if (S_ISDIR(st.st_mode)) return false;
    bool regular = S_ISREG(st.st_mode);
    if (regular && !OwnerMayWrite(st)) return false;
    if ((!regular || existing != wanted) && unlink(existing.c_str()) != 0) return false;
  }
  *hostPath = wanted;
  return true;
}

// ---- Waits that Ctrl-Break may end ----

int OpenBreakable(const std::string& path, int flags, mode_t mode = 0) {
  for (;;) {
    int fd = open(path.c_str(), flags | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EINTR) return fd;
    CheckBreak();
  }
}

// A symbolic link is followed only when its owner is this user or the owner
// of the directory that holds it, the rule the kernel applies to links in
// shared sticky directories; each link of a chain is checked in turn. A link
// is read through a handle on the link itself, so what is followed is what
// was checked. The result is the path of the first entry that is no link,
// or of a trusted link of the process file system (/dev/stdin leads to
// /proc/self/fd/0), which names an open file rather than a path and is
// followed by the kernel itself; false when a link of another account
// stands in the way.
struct LinkTarget {
  std::string path;
  bool follow = false;  // a process file system link, opened through
};

bool ResolveOwnLinks(const std::string& path, LinkTarget* target) {
  std::string current = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      *target = {current, false};
      return true;
    }
    size_t slash = current.rfind('/');
    std::string directory = slash == std::string::npos ? "." : current.substr(0, slash + 1);
    std::string leaf = slash == std::string::npos ? current : current.substr(slash + 1);
    int dirFd = open(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return false;
    int linkFd = openat(dirFd, leaf.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    struct stat dirSt, linkSt;
    bool trusted = linkFd >= 0 && fstat(dirFd, &dirSt) == 0 && fstatat(linkFd, "", &linkSt, AT_EMPTY_PATH) == 0 &&
                   S_ISLNK(linkSt.st_mode) && (linkSt.st_uid == geteuid() || linkSt.st_uid == dirSt.st_uid);
    struct statfs fileSystem;
    bool magic = trusted && fstatfs(dirFd, &fileSystem) == 0 && fileSystem.f_type == PROC_SUPER_MAGIC;
    char named[4096];
    ssize_t length = trusted && !magic ? readlinkat(linkFd, "", named, sizeof named) : -1;
    if (linkFd >= 0) close(linkFd);
    close(dirFd);
    if (magic) {
      *target = {current, true};
      return true;
    }
    if (length <= 0 || static_cast<size_t>(length) >= sizeof named) return false;
    std::string next(named, static_cast<size_t>(length));
    current = next.front() == '/' ? next : directory + next;
  }
  return false;
}

// Opens what the path names through trusted links only. The entry found is
// opened without following a link, so one swapped in after the check counts
// as missing.
int OpenThroughOwnLinks(const std::string& path, int flags) {
  LinkTarget target;
  if (!ResolveOwnLinks(path, &target)) {
    errno = EACCES;
    return -1;
  }
  return OpenBreakable(target.path, target.follow ? flags : flags | O_NOFOLLOW);
}

// ---- Open files ----

int HostOpen(const std::string& path, DosFile::Access access, DosFile::Links links, DosFile::Wait wait) {
  if (FaultOnPath(FaultKind::kOpen, path)) return -1;
  int flags = access == DosFile::Access::kRead ? O_RDONLY : O_RDWR;
  if (wait == DosFile::Wait::kNever) flags |= O_NONBLOCK;
  int fd = links == DosFile::Links::kOwnersOnly ? OpenThroughOwnLinks(path, flags) : OpenBreakable(path, flags);
  if (fd < 0) return -1;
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
bool MayOpen(int fd, DosFile::Access access) {
  struct stat st;
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) return false;
  return access == DosFile::Access::kRead || OwnerMayWrite(st);
}

// A regular file, opened without following a link and without waiting, then
// emptied: what a create may open. Anything else that raced into the place
// is refused. A file that is empty already is not truncated: a file system
// may take a truncation to nothing for a file being replaced and write all
// that follows out at its close (ext4 does, to keep it over a crash), which
// for a scratch file deleted unread is a flush to the disk of all it held
// (bench/scratch_perftest).
int OpenForCreate(const std::string& path, int extraFlags, mode_t mode) {
  int fd = OpenBreakable(path, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | extraFlags, mode);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !OwnerMayWrite(st) ||
      (st.st_size != 0 && ftruncate(fd, 0) != 0)) {
    HostClose(fd);
    return -1;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  FaultNoteOpened(fd, path);
  return fd;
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

// ---- file_names.h ----

std::string ResolveName(std::string_view dosName) {
  std::string resolved;
  size_t begin = 0;
  while (true) {
    size_t slash = dosName.find('/', begin);
    std::string_view component =
        dosName.substr(begin, slash == std::string_view::npos ? std::string_view::npos : slash - begin);
    resolved += ResolveComponent(resolved, component);
    if (slash == std::string_view::npos) break;
    resolved += '/';
    begin = slash + 1;
  }
  return resolved;
}

// Follows links: DOS sees what a link points to. With kOwnersOnly only the
// links DosFile would follow are looked through. Nothing is opened, so a
// FIFO's writer is left for the reading.
bool NameExists(std::string_view dosName, DosFile::Links links) {
  std::string path = ResolveName(dosName);
  struct stat st;
  LinkTarget target{path, true};
  if (links == DosFile::Links::kOwnersOnly && !ResolveOwnLinks(path, &target)) return false;
  return stat(target.path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool IsReadOnly(std::string_view dosName) {
  struct stat st;
  return stat(ResolveName(dosName).c_str(), &st) == 0 && !OwnerMayWrite(st);
}

bool EraseFile(std::string_view dosName) {
  std::string path = ResolveName(dosName);
  if (FaultOnPath(FaultKind::kDelete, path)) return false;
  struct stat st;
  if (!EntryStat(path, &st) || S_ISDIR(st.st_mode) || (S_ISREG(st.st_mode) && !OwnerMayWrite(st))) return false;
  return unlink(path.c_str()) == 0;
}

void RemoveEntryQuietly(const char* hostPath) {
  struct stat st;
  if (lstat(hostPath, &st) == 0 && !S_ISDIR(st.st_mode)) unlink(hostPath);
}

// ---- dos_file.h ----

DosFile::~DosFile() {
  if (handle_ >= 0) HostClose(static_cast<int>(handle_));
}

DosFile::DosFile(DosFile&& other) noexcept : handle_(std::exchange(other.handle_, -1)) {}

DosFile& DosFile::operator=(DosFile&& other) noexcept {
  if (this != &other) {
    if (handle_ >= 0) HostClose(static_cast<int>(handle_));
    handle_ = std::exchange(other.handle_, -1);
  }
  return *this;
}

bool DosFile::OpenExisting(std::string_view dosName, Access access, Links links, Wait wait) {
  if (handle_ >= 0) IgnoreResult(Close());
  int fd = HostOpen(ResolveName(dosName), access, links, wait);
  if (fd < 0) return false;
  if (!MayOpen(fd, access)) {
    HostClose(fd);
    return false;
  }
  handle_ = fd;
  return true;
}

bool DosFile::Create(std::string_view dosName) {
  if (handle_ >= 0) IgnoreResult(Close());
  std::string path;
  if (!MakeWayFor(dosName, &path) || FaultOnPath(FaultKind::kCreate, path)) return false;
  int fd = OpenForCreate(path, 0, 0666);
  if (fd < 0 && errno == ELOOP && unlink(path.c_str()) == 0) fd = OpenForCreate(path, O_EXCL, 0666);
  if (fd < 0) return false;
  handle_ = fd;
  return true;
}

bool DosFile::CreateReplacement(std::string_view dosName, std::string_view newName) {
  if (handle_ >= 0) IgnoreResult(Close());
  std::string original = ResolveName(dosName);
  std::string path(newName);
  struct stat old;
  bool replaces = EntryStat(original, &old);
  if (replaces && (S_ISDIR(old.st_mode) || (S_ISREG(old.st_mode) && !OwnerMayWrite(old)))) return false;
  if (FaultOnPath(FaultKind::kCreate, path)) return false;
  RemoveEntryQuietly(path.c_str());  // a file an earlier run left, or a link planted there
  int fd = OpenForCreate(path, O_EXCL, 0666);
  if (fd < 0) return false;
  RemoveOnAbnormalEnd(path.c_str());
  if (replaces && S_ISREG(old.st_mode)) TakeAttributesOf(old, fd);
  handle_ = fd;
  return true;
}

bool DosFile::ReplaceOriginal(std::string_view newName, std::string_view dosName) {
  std::string from(newName);
  std::string to = CreatedPath(dosName);
  std::string twin = ResolveName(dosName);
  struct stat mine, named;
  if (handle_ < 0 || fstat(static_cast<int>(handle_), &mine) != 0 || !EntryStat(from, &named) ||
      !SameFile(mine, named) || FaultOnPath(FaultKind::kRename, to)) {
    return false;
  }
  if (rename(from.c_str(), to.c_str()) != 0) return false;
  KeepFile(from.c_str());
  // An old report under another letter case goes, as a create would replace it.
  if (twin != to) RemoveEntryQuietly(twin.c_str());
  return true;
}

bool DosFile::Read(void* data, size_t size, size_t* got) {
  *got = 0;
  int fd = static_cast<int>(handle_);
  if (fd < 0 || FaultOnFile(FaultKind::kRead, handle_)) return false;
  for (;;) {
    ssize_t n = read(fd, data, size);
    if (n >= 0) {
      *got = static_cast<size_t>(n);
      FaultNoteBytes(*got);
      return true;
    }
    if (errno != EINTR) return false;
    CheckBreak();
  }
}

// A short write is carried on until all is written or the disk says no.
bool DosFile::Write(const void* data, size_t size) {
  int fd = static_cast<int>(handle_);
  if (fd < 0 || FaultOnFile(FaultKind::kWrite, handle_)) return false;
  FaultNoteBytes(size);
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = write(fd, bytes, size);
    if (n < 0 && errno == EINTR) {
      CheckBreak();
      continue;
    }
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool DosFile::Seek(int64_t offset) {
  if (handle_ < 0 || FaultOnFile(FaultKind::kSeek, handle_)) return false;
  return offset >= 0 && lseek(static_cast<int>(handle_), offset, SEEK_SET) >= 0;
}

bool DosFile::ModificationTime(FileTime* time) {
  struct stat st;
  if (handle_ < 0 || FaultOnFile(FaultKind::kTime, handle_) || fstat(static_cast<int>(handle_), &st) != 0) {
    return false;
  }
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
  if (handle_ < 0 || FaultOnFile(FaultKind::kSync, handle_)) return false;
  return fsync(static_cast<int>(handle_)) == 0;
}

// A close made to fail still gives the descriptor back, as a failing close does.
bool DosFile::Close() {
  if (handle_ < 0) return false;
  long handle = std::exchange(handle_, -1);
  bool fail = FaultOnFile(FaultKind::kClose, handle);
  return HostClose(static_cast<int>(handle)) && !fail;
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
  if (S_ISDIR(st.st_mode)) return false;
  if (!S_ISREG(st.st_mode)) return true;
  if (!OwnerMayWrite(st)) return false;
  int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return true;  // the rename itself will tell
  int flags = 0;
  bool kept = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0;
  close(fd);
  return !kept;
}

}  // namespace

bool ReplaceSet(std::span<Replacement> set) {
  for (const Replacement& replacement : set) {
    if (replacement.file != nullptr && !PlaceReady(ResolveName(replacement.dosName))) return false;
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
