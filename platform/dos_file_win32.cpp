// DosFile on Windows: open files are Win32 file handles, kept in the int
// that holds a descriptor elsewhere (a handle's low 32 bits are all of it,
// and sign-extending -1 gives INVALID_HANDLE_VALUE). Every disk operation on
// an open file passes through the small Host* functions at the top.
#include "platform/dos_file.h"

#include <windows.h>

#include <string>
#include <utility>

#include "platform/file_names.h"
#include "platform/wide_text_win32.h"

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// The most one ReadFile or WriteFile call is given.
constexpr size_t kMaxTransfer = 1u << 30;

HANDLE AsHandle(int fd) { return LongToHandle(fd); }
int AsFd(HANDLE handle) { return handle == INVALID_HANDLE_VALUE ? -1 : HandleToLong(handle); }

int HostOpen(const std::string& path, DosFile::Access access) {
  std::wstring wide;
  if (!WideName(path, &wide)) return -1;
  DWORD rights = access == DosFile::Access::kRead ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
  return AsFd(CreateFileW(wide.c_str(), rights, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

int HostCreate(const std::string& path) {
  std::wstring wide;
  if (!WideName(path, &wide)) return -1;
  return AsFd(CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr, CREATE_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL, nullptr));
}

// A file under a fresh name in the temporary folder, deleted by the system
// when its last handle closes, however the program ends.
int HostCreateTemporary() {
  wchar_t folder[MAX_PATH + 1];
  DWORD length = GetTempPathW(MAX_PATH + 1, folder);
  if (length == 0 || length > MAX_PATH) return -1;
  wchar_t name[MAX_PATH + 1];
  if (GetTempFileNameW(folder, L"KW_", 0, name) == 0) return -1;
  HANDLE handle = CreateFileW(name, GENERIC_READ | GENERIC_WRITE | DELETE, kShareAll, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (handle == INVALID_HANDLE_VALUE) DeleteFileW(name);
  return AsFd(handle);
}

bool HostRead(int fd, void* data, size_t size, size_t* got) {
  DWORD n = 0;
  if (!ReadFile(AsHandle(fd), data, static_cast<DWORD>(size < kMaxTransfer ? size : kMaxTransfer), &n, nullptr)) {
    return false;
  }
  *got = n;
  return true;
}

// A short write is carried on until all is written or the disk says no.
bool HostWrite(int fd, const void* data, size_t size) {
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    DWORD n = 0;
    if (!WriteFile(AsHandle(fd), bytes, static_cast<DWORD>(size < kMaxTransfer ? size : kMaxTransfer), &n,
                   nullptr) ||
        n == 0) {
      return false;
    }
    bytes += n;
    size -= n;
  }
  return true;
}

bool HostSeek(int fd, int64_t offset) {
  LARGE_INTEGER to;
  to.QuadPart = offset;
  return offset >= 0 && SetFilePointerEx(AsHandle(fd), to, nullptr, FILE_BEGIN);
}

bool HostPosition(int fd, int64_t* offset) {
  LARGE_INTEGER zero;
  zero.QuadPart = 0;
  LARGE_INTEGER at;
  if (!SetFilePointerEx(AsHandle(fd), zero, &at, FILE_CURRENT)) return false;
  *offset = at.QuadPart;
  return true;
}

bool HostInfo(int fd, BY_HANDLE_FILE_INFORMATION* info) { return GetFileInformationByHandle(AsHandle(fd), info); }

bool HostClose(int fd) { return CloseHandle(AsHandle(fd)); }

// What DOS refuses to open: a directory, and a read-only file for writing.
// Tested here, not left to the system: an administrator (and root under
// wine) may open a read-only file for writing.
bool MayOpen(int fd, DosFile::Access access) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!HostInfo(fd, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return false;
  return access == DosFile::Access::kRead || (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) == 0;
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
  fd_ = HostCreate(path);
  return fd_ >= 0;
}

bool DosFile::CreateTemporary() {
  if (fd_ >= 0) Close();
  fd_ = HostCreateTemporary();
  return fd_ >= 0;
}

bool DosFile::Reopen(DosFile* other) const {
  if (fd_ < 0) return false;
  if (other->fd_ >= 0) other->Close();
  // A new open of the same file, not a duplicate: its position is its own.
  other->fd_ = AsFd(ReOpenFile(AsHandle(fd_), GENERIC_READ, kShareAll, 0));
  return other->fd_ >= 0;
}

bool DosFile::Read(void* data, size_t size, size_t* got) {
  *got = 0;
  return fd_ >= 0 && HostRead(fd_, data, size, got);
}

bool DosFile::Write(const void* data, size_t size) { return fd_ >= 0 && HostWrite(fd_, data, size); }

bool DosFile::Seek(int64_t offset) { return fd_ >= 0 && HostSeek(fd_, offset); }

bool DosFile::Size(int64_t* size) {
  LARGE_INTEGER bytes;
  if (fd_ < 0 || !GetFileSizeEx(AsHandle(fd_), &bytes)) return false;
  *size = bytes.QuadPart;
  return true;
}

bool DosFile::Position(int64_t* offset) { return fd_ >= 0 && HostPosition(fd_, offset); }

// Local time by the zone's rules for that date (summer time included), as
// the time of a file made in July reads the same in December.
bool DosFile::ModificationTime(FileTime* time) {
  FILETIME written;
  SYSTEMTIME utc;
  SYSTEMTIME local;
  if (fd_ < 0 || !GetFileTime(AsHandle(fd_), nullptr, nullptr, &written) || !FileTimeToSystemTime(&written, &utc) ||
      !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) {
    return false;
  }
  time->year = local.wYear;
  time->month = local.wMonth;
  time->day = local.wDay;
  time->hour = local.wHour;
  time->minute = local.wMinute;
  time->second = local.wSecond;
  return true;
}

bool DosFile::Close() {
  if (fd_ < 0) return false;
  return HostClose(std::exchange(fd_, -1));
}
