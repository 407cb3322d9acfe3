// How DOS names find their files on a case-sensitive disk, and the name
// operations (exists, read-only, erase) that work on names rather than on
// open files.
#include "platform/file_names.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/fault_injection.h"

namespace {

// The system calls of this file, one small function per kind.

bool EntryExists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// Follows links: DOS sees what a link points to.
bool StatEntry(const std::string& path, struct stat* st) { return stat(path.c_str(), st) == 0; }

bool RemoveEntry(const std::string& path) { return unlink(path.c_str()) == 0; }

char FoldLetter(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Only the letters a-z are folded; code-page-865 letters stay exact, as the
// board's names are stored.
bool SameWithoutCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldLetter(a[i]) != FoldLetter(b[i])) return false;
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
    if (SameWithoutCase(candidate, name) && (twin.empty() || candidate < twin)) twin = candidate;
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

bool IsDirectory(const struct stat& st) { return S_ISDIR(st.st_mode); }
bool OwnerMayWrite(const struct stat& st) { return (st.st_mode & S_IWUSR) != 0; }

}  // namespace

std::string ResolveName(std::string_view dos_name) {
  std::string resolved;
  size_t begin = 0;
  while (true) {
    size_t slash = dos_name.find('/', begin);
    std::string_view component =
        dos_name.substr(begin, slash == std::string_view::npos ? std::string_view::npos : slash - begin);
    resolved += ResolveComponent(resolved, component);
    if (slash == std::string_view::npos) break;
    resolved += '/';
    begin = slash + 1;
  }
  return resolved;
}

bool NameExists(std::string_view dos_name) {
  struct stat st;
  return StatEntry(ResolveName(dos_name), &st) && !IsDirectory(st);
}

bool IsRegularFile(std::string_view dos_name) {
  struct stat st;
  return StatEntry(ResolveName(dos_name), &st) && S_ISREG(st.st_mode);
}

bool IsReadOnly(std::string_view dos_name) {
  struct stat st;
  return StatEntry(ResolveName(dos_name), &st) && !OwnerMayWrite(st);
}

bool EraseFile(std::string_view dos_name) {
  std::string path = ResolveName(dos_name);
  if (FaultOnPath(FaultKind::kDelete, path)) return false;
  struct stat st;
  if (!StatEntry(path, &st) || IsDirectory(st) || !OwnerMayWrite(st)) return false;
  return RemoveEntry(path);
}

bool PrepareCreate(std::string_view dos_name, std::string* host_path) {
  size_t slash = dos_name.rfind('/');
  size_t leaf_begin = slash == std::string_view::npos ? 0 : slash + 1;
  std::string wanted = ResolveName(dos_name.substr(0, leaf_begin)) + std::string(dos_name.substr(leaf_begin));
  std::string existing = ResolveName(dos_name);
  if (EntryExists(existing)) {
    struct stat st;
    // A dangling link has no attributes to refuse on; it is simply replaced.
    if (StatEntry(existing, &st) && (IsDirectory(st) || !OwnerMayWrite(st))) return false;
    if (existing != wanted && !RemoveEntry(existing)) return false;
  }
  *host_path = wanted;
  return true;
}
