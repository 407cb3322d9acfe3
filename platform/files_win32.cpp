// The file services on Windows: DosFile on Win32 file handles (kept in the
// long that holds a descriptor elsewhere: a handle's low 32 bits are all of
// it, and -1 is INVALID_HANDLE_VALUE), names in code page 865 as the Unicode
// names Windows keeps, and the operations on names. Windows finds a name
// without case by its own rules, which fold every letter and not only those
// the board's upper-casing knows, so a DOS name stands for itself. DOS's
// read-only attribute is FILE_ATTRIBUTE_READONLY, tested by the layer itself
// (an administrator may write such a file). A device (a DOS device name
// such as COM1 or PRN, or a name that opens a character device) is no file
// at all: it neither exists nor opens. Every call of a file operation asks
// the fault seam first, and a wait on a pipe gives Ctrl-Break its chance.
#include <windows.h>
#include <aclapi.h>

#include <cstring>
#include <string>
#include <utility>

#include "common/phase_status.h"
#include "common/program_exit.h"
#include "common/failure_cause.h"
#include "platform/dos_file.h"
#include "platform/fault_injection.h"
#include "platform/file_names.h"
#include "platform/files_win32.h"
#include "platform/host_handle.h"
#include "platform/wide_text_win32.h"

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr DWORD kNoAttributes = INVALID_FILE_ATTRIBUTES;
// The most one ReadFile or WriteFile call is given.
constexpr size_t kMaxTransfer = 1u << 30;
// How often a pipe with nothing in it is looked at again.
constexpr DWORD kPipePollMs = 20;

HANDLE AsHandle(long handle) { return LongToHandle(handle); }
long AsLong(HANDLE handle) { return handle == INVALID_HANDLE_VALUE ? -1 : HandleToLong(handle); }

// Notes the failure on the name, for the system's reason (the last error),
// or for the given one; false, for the operation to return.
bool Failed(std::string_view name, DWORD error = GetLastError()) {
  SetLastError(error);
  NoteFailure(name, LastFailureReason());
  return false;
}

// ---- Names ----

DWORD Attributes(const std::wstring& wide) { return GetFileAttributesW(wide.c_str()); }
bool IsDirectory(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }
bool IsReadOnlyAttribute(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_READONLY) != 0; }
bool IsLink(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }

std::wstring LeafOf(const std::wstring& wide) {
  size_t cut = wide.find_last_of(L"/\\:");
  return cut == std::wstring::npos ? wide : wide.substr(cut + 1);
}

std::wstring DirectoryOf(const std::wstring& wide) {
  size_t cut = wide.find_last_of(L"/\\:");
  return cut == std::wstring::npos ? L"." : wide.substr(0, cut + 1);
}

// A DOS device name: CON, PRN, AUX, NUL, COM1-COM9 or LPT1-LPT9 (the
// digits ¹ ² ³ too), with or without an extension, blanks before the
// extension or a colon at the end, in any case and any directory; and the
// console's CONIN$ and CONOUT$. Windows opens the device for such a name,
// so none is ever a file here: opening a serial port alone changes its
// lines (and hangs up a caller).
bool IsDeviceName(std::wstring wide) {
  while (!wide.empty() && wide.back() == L':') wide.pop_back();
  std::wstring stem = LeafOf(wide);
  stem = stem.substr(0, stem.find(L'.'));
  while (!stem.empty() && stem.back() == L' ') stem.pop_back();
  for (wchar_t& c : stem) {
    if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
  }
  if (stem == L"CON" || stem == L"PRN" || stem == L"AUX" || stem == L"NUL" || stem == L"CONIN$" ||
      stem == L"CONOUT$") {
    return true;
  }
  if (stem.size() != 4 || (stem.compare(0, 3, L"COM") != 0 && stem.compare(0, 3, L"LPT") != 0)) return false;
  wchar_t digit = stem[3];
  return (digit >= L'1' && digit <= L'9') || digit == L'\u00B9' || digit == L'\u00B2' || digit == L'\u00B3';
}

// What kind of thing the name opens (FILE_TYPE_DISK, _CHAR, _PIPE), looked
// at through a handle without access to its contents; FILE_TYPE_UNKNOWN when
// it cannot be opened. A link is looked at itself unless it is followed.
DWORD TypeOf(const std::wstring& wide, bool followLink) {
  DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (followLink ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
  HANDLE handle = CreateFileW(wide.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return FILE_TYPE_UNKNOWN;
  DWORD type = GetFileType(handle);
  CloseHandle(handle);
  return type;
}

// Makes way for a file created under the name. A directory or a read-only
// file in the way fails; a symbolic link or junction, a device name's
// stand-in or an entry that differs from the name in case only is deleted,
// never opened, so that the new file takes the name as given ("KW_UP10.TXT"
// replacing "kw_up10.txt", where Windows alone would keep the old name).
bool MakeWayFor(const std::wstring& wide) {
  DWORD attributes = Attributes(wide);
  if (attributes == kNoAttributes) return true;
  if (IsDirectory(attributes)) return false;
  bool plain = !IsLink(attributes) && TypeOf(wide, false) == FILE_TYPE_DISK;
  if (plain && IsReadOnlyAttribute(attributes)) return false;
  std::wstring existing = NameOnDisk(wide);
  if (!plain || (!existing.empty() && existing != LeafOf(wide))) return DeleteFileW(wide.c_str());
  return true;
}

// ---- Links a log may be read through ----

// The owner of an open file or directory; false when it cannot be read.
bool OwnerOf(HANDLE handle, PSID* owner, PSECURITY_DESCRIPTOR* descriptor) {
  return GetSecurityInfo(handle, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, owner, nullptr, nullptr, nullptr,
                         descriptor) == ERROR_SUCCESS;
}

bool IsThisUser(PSID sid) {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  char buffer[256];
  DWORD length = 0;
  bool same = GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &length) &&
              EqualSid(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, sid);
  CloseHandle(token);
  return same;
}

// A symbolic link (or junction) is followed only when its owner is this
// user or the owner of the directory that holds it, the rule of shared
// directories elsewhere. The link itself is opened and checked; what is
// then opened is what it names, through that one check.
bool LinkIsTrusted(const std::wstring& wide) {
  HANDLE link = CreateFileW(wide.c_str(), READ_CONTROL, kShareAll, nullptr, OPEN_EXISTING,
                            FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  HANDLE directory = CreateFileW(DirectoryOf(wide).c_str(), READ_CONTROL, kShareAll, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  bool trusted = false;
  PSID linkOwner = nullptr;
  PSID directoryOwner = nullptr;
  PSECURITY_DESCRIPTOR linkDescriptor = nullptr;
  PSECURITY_DESCRIPTOR directoryDescriptor = nullptr;
  if (link != INVALID_HANDLE_VALUE && OwnerOf(link, &linkOwner, &linkDescriptor)) {
    trusted = IsThisUser(linkOwner) ||
              (directory != INVALID_HANDLE_VALUE && OwnerOf(directory, &directoryOwner, &directoryDescriptor) &&
               EqualSid(linkOwner, directoryOwner));
  }
  if (linkDescriptor != nullptr) LocalFree(linkDescriptor);
  if (directoryDescriptor != nullptr) LocalFree(directoryDescriptor);
  if (link != INVALID_HANDLE_VALUE) CloseHandle(link);
  if (directory != INVALID_HANDLE_VALUE) CloseHandle(directory);
  return trusted;
}

bool MayFollow(const std::wstring& wide, DosFile::Links links) {
  if (links == DosFile::Links::kFollow) return true;
  DWORD attributes = Attributes(wide);
  return attributes == kNoAttributes || !IsLink(attributes) || LinkIsTrusted(wide);
}

// ---- Open files ----

// Opening never waits on Windows: a pipe's client end opens at once or not
// at all, so DosFile::Wait needs nothing here.
long HostOpen(const std::string& path, DosFile::Access access, DosFile::Links links) {
  if (FaultOnPath(FaultKind::kOpen, path)) return -1;
  std::wstring wide;
  DWORD refusal = !WideName(path, &wide) ? ERROR_INVALID_NAME
                  : IsDeviceName(wide)   ? ERROR_FILE_NOT_FOUND  // a device is no file
                  : !MayFollow(wide, links) ? ERROR_ACCESS_DENIED
                                            : ERROR_SUCCESS;
  if (refusal != ERROR_SUCCESS) {
    SetLastError(refusal);
    return -1;
  }
  DWORD rights = access == DosFile::Access::kRead ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
  long handle = AsLong(CreateFileW(wide.c_str(), rights, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                   nullptr));
  if (handle >= 0) FaultNoteOpened(handle, path);
  return handle;
}

bool HostClose(long handle) {
  FaultNoteClosed(handle);
  return CloseHandle(AsHandle(handle));
}

bool Information(long handle, BY_HANDLE_FILE_INFORMATION* info) {
  return GetFileInformationByHandle(AsHandle(handle), info);
}

// What DOS refuses to open: a directory, and a read-only file for writing;
// and what is no file at all here, a device.
bool MayOpen(long handle, DosFile::Access access) {
  BY_HANDLE_FILE_INFORMATION info;
  DWORD type = GetFileType(AsHandle(handle));
  if (type == FILE_TYPE_CHAR) return false;  // a serial port, a printer, the console
  if (type != FILE_TYPE_DISK) return true;   // a pipe has no attributes
  if (!Information(handle, &info) || IsDirectory(info.dwFileAttributes)) return false;
  return access == DosFile::Access::kRead || !IsReadOnlyAttribute(info.dwFileAttributes);
}

// A regular file, opened without following a link, then emptied: what a
// create may open. Anything else that raced into the place is refused.
long OpenForCreate(const std::wstring& wide, const std::string& path, DWORD disposition) {
  HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, kShareAll, nullptr, disposition,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return -1;
  BY_HANDLE_FILE_INFORMATION info;
  LARGE_INTEGER zero;
  zero.QuadPart = 0;
  bool plain = GetFileType(handle) == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &info) &&
               !IsDirectory(info.dwFileAttributes) && !IsLink(info.dwFileAttributes) &&
               !IsReadOnlyAttribute(info.dwFileAttributes);
  if (!plain || !SetFilePointerEx(handle, zero, nullptr, FILE_BEGIN) || !SetEndOfFile(handle)) {
    DWORD error = plain ? GetLastError() : ERROR_ACCESS_DENIED;  // the reason told, not the close's
    CloseHandle(handle);
    SetLastError(error);
    return -1;
  }
  long result = AsLong(handle);
  FaultNoteOpened(result, path);
  return result;
}

// A new file takes the attributes of the one it replaces (hidden, system,
// archive), as an editor keeps them when it saves over a file. Its access
// rights are the directory's, which Windows gives every new file.
void TakeAttributesOf(DWORD old, long handle) {
  FILE_BASIC_INFO basic;
  if (!GetFileInformationByHandleEx(AsHandle(handle), FileBasicInfo, &basic, sizeof basic)) return;
  basic.FileAttributes = (old & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE)) |
                         FILE_ATTRIBUTE_NORMAL;
  IgnoreResult(SetFileInformationByHandle(AsHandle(handle), FileBasicInfo, &basic, sizeof basic));  // cosmetic
}

bool SameFile(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
  return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

// The entry under the name, looked at without following a link.
bool NamedFile(const std::wstring& wide, BY_HANDLE_FILE_INFORMATION* info) {
  HANDLE handle = CreateFileW(wide.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  bool ok = GetFileInformationByHandle(handle, info);
  CloseHandle(handle);
  return ok;
}

// Reads from a pipe only what has come, so that a wait for more gives
// Ctrl-Break its chance; the end of the writer is the end of the file.
bool ReadPipe(HANDLE pipe, void* data, DWORD size, DWORD* got) {
  for (;;) {
    DWORD available = 0;
    if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr)) {
      *got = 0;
      return GetLastError() == ERROR_BROKEN_PIPE;
    }
    if (available > 0) return ReadFile(pipe, data, size < available ? size : available, got, nullptr);
    CheckBreak();
    Sleep(kPipePollMs);
  }
}

}  // namespace

// ---- files_win32.h ----

std::wstring NameOnDisk(const std::wstring& wide) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(wide.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return {};
  FindClose(search);
  return found.cFileName;
}

std::wstring SiblingOf(const std::wstring& wide, const std::wstring& leaf) {
  size_t cut = wide.find_last_of(L"/\\:");
  return cut == std::wstring::npos ? leaf : wide.substr(0, cut + 1) + leaf;
}

bool IdentityOfHandle(HANDLE handle, FileId* id) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info)) return false;
  *id = {info.dwVolumeSerialNumber, (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
  return true;
}

bool RenameOpenFile(HANDLE file, const std::wstring& to, bool replace) {
  std::string buffer(sizeof(FILE_RENAME_INFO) + (to.size() + 1) * sizeof(wchar_t), '\0');
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  rename->ReplaceIfExists = replace;
  rename->RootDirectory = nullptr;
  rename->FileNameLength = static_cast<DWORD>(to.size() * sizeof(wchar_t));
  std::memcpy(rename->FileName, to.c_str(), (to.size() + 1) * sizeof(wchar_t));
  return SetFileInformationByHandle(file, FileRenameInfo, rename, static_cast<DWORD>(buffer.size()));
}

// ---- file_names.h ----

std::string ResolveName(std::string_view dosName) { return std::string(dosName); }

// A device is no file: its name, or the kind of what a name leads to.
bool NameExists(std::string_view dosName, DosFile::Links links) {
  ForgetFailure();
  std::wstring wide;
  if (!WideName(dosName, &wide) || IsDeviceName(wide)) return Failed(dosName, ERROR_FILE_NOT_FOUND);
  DWORD attributes = Attributes(wide);
  if (attributes == kNoAttributes) return Failed(dosName);
  if (IsDirectory(attributes) || !MayFollow(wide, links)) return Failed(dosName, ERROR_ACCESS_DENIED);
  return TypeOf(wide, true) != FILE_TYPE_CHAR || Failed(dosName, ERROR_FILE_NOT_FOUND);
}

bool IsReadOnly(std::string_view dosName) {
  std::wstring wide;
  if (!WideName(dosName, &wide)) return false;
  DWORD attributes = Attributes(wide);
  return attributes != kNoAttributes && IsReadOnlyAttribute(attributes);
}

// DeleteFileW removes a symbolic link itself, never what it names.
namespace {

// A directory, and a read-only file (not a link), are not erased.
bool ErasureRefused(DWORD attributes) {
  return IsDirectory(attributes) || (IsReadOnlyAttribute(attributes) && !IsLink(attributes));
}

}  // namespace

bool EraseFile(std::string_view dosName) {
  ForgetFailure();
  std::string path(dosName);
  if (FaultOnPath(FaultKind::kDelete, path)) return Failed(dosName, ERROR_IO_DEVICE);
  std::wstring wide;
  if (!WideName(dosName, &wide)) return Failed(dosName, ERROR_INVALID_NAME);
  DWORD attributes = Attributes(wide);
  if (attributes == kNoAttributes) return Failed(dosName);
  if (ErasureRefused(attributes)) return Failed(dosName, ERROR_ACCESS_DENIED);
  return DeleteFileW(wide.c_str()) || Failed(dosName);
}

bool MayErase(std::string_view dosName) {
  ForgetFailure();
  std::wstring wide;
  if (!WideName(dosName, &wide)) return Failed(dosName, ERROR_INVALID_NAME);
  DWORD attributes = Attributes(wide);
  return attributes == kNoAttributes || !ErasureRefused(attributes) || Failed(dosName, ERROR_ACCESS_DENIED);
}

// Called on the way out, also from the console's control handler: no
// allocation, the name turned into UTF-16 in a buffer of its own.
void RemoveEntryQuietly(const char* hostPath) {
  wchar_t wide[MAX_PATH + 1];
  size_t length = 0;
  for (; hostPath[length] != '\0'; ++length) {
    if (length == MAX_PATH) return;
    wide[length] = Cp865WideChar(static_cast<unsigned char>(hostPath[length]));
  }
  wide[length] = L'\0';
  DWORD attributes = GetFileAttributesW(wide);
  if (attributes == kNoAttributes || IsDirectory(attributes)) return;
  // Whatever it is but a directory, as elsewhere: read-only is no bar here.
  if (IsReadOnlyAttribute(attributes)) SetFileAttributesW(wide, attributes & ~FILE_ATTRIBUTE_READONLY);
  DeleteFileW(wide);
}

// ---- host_handle.h ----

bool CloseHostHandle(long handle) { return HostClose(handle); }

// ---- dos_file.h ----

bool DosFile::OpenExisting(std::string_view dosName, Access access, Links links, Wait) {
  ForgetFailure();
  if (handle_ >= 0) IgnoreResult(Close());
  long handle = HostOpen(ResolveName(dosName), access, links);
  if (handle < 0) return Failed(dosName);
  if (!MayOpen(handle, access)) {
    HostClose(handle);
    return Failed(dosName, ERROR_ACCESS_DENIED);
  }
  handle_ = handle;
  name_ = dosName;
  return true;
}

bool DosFile::Create(std::string_view dosName) {
  ForgetFailure();
  if (handle_ >= 0) IgnoreResult(Close());
  std::string path(dosName);
  std::wstring wide;
  if (!WideName(dosName, &wide)) return Failed(dosName, ERROR_INVALID_NAME);
  if (!MakeWayFor(wide)) return Failed(dosName, ERROR_ACCESS_DENIED);
  if (FaultOnPath(FaultKind::kCreate, path)) return Failed(dosName, ERROR_IO_DEVICE);
  long handle = OpenForCreate(wide, path, OPEN_ALWAYS);
  if (handle < 0 && IsLink(Attributes(wide)) && DeleteFileW(wide.c_str())) handle = OpenForCreate(wide, path, CREATE_NEW);
  if (handle < 0) return Failed(dosName);
  handle_ = handle;
  name_ = dosName;
  return true;
}

bool DosFile::CreateReplacement(std::string_view dosName, std::string_view newName) {
  ForgetFailure();
  if (handle_ >= 0) IgnoreResult(Close());
  std::string path(newName);
  std::wstring original;
  std::wstring wide;
  if (!WideName(dosName, &original) || !WideName(newName, &wide)) return Failed(dosName, ERROR_INVALID_NAME);
  // A name the sysop gives (the JSON's, the web page's) may be a device's,
  // which is no file: it is refused before anything opens the device.
  if (IsDeviceName(original) || IsDeviceName(wide)) return Failed(dosName, ERROR_INVALID_NAME);
  DWORD old = Attributes(original);
  bool replaces = old != kNoAttributes;
  if (replaces && (IsDirectory(old) || (IsReadOnlyAttribute(old) && !IsLink(old)))) {
    return Failed(dosName, ERROR_ACCESS_DENIED);
  }
  if (FaultOnPath(FaultKind::kCreate, path)) return Failed(newName, ERROR_IO_DEVICE);
  RemoveEntryQuietly(path.c_str());  // a file an earlier run left, or a link planted there
  long handle = OpenForCreate(wide, path, CREATE_NEW);
  if (handle < 0) return Failed(newName);
  RemoveOnAbnormalEnd(path.c_str());
  if (replaces && !IsLink(old)) TakeAttributesOf(old, handle);
  handle_ = handle;
  name_ = newName;
  return true;
}

bool DosFile::ReplaceOriginal(std::string_view newName, std::string_view dosName) {
  ForgetFailure();
  std::string from(newName);
  std::wstring fromWide;
  std::wstring to;
  if (handle_ < 0 || !WideName(newName, &fromWide) || !WideName(dosName, &to)) return Failed(newName, ERROR_INVALID_HANDLE);
  BY_HANDLE_FILE_INFORMATION mine;
  BY_HANDLE_FILE_INFORMATION named;
  if (!Information(handle_, &mine) || !NamedFile(fromWide, &named) || !SameFile(mine, named)) {
    return Failed(newName, ERROR_FILE_NOT_FOUND);
  }
  if (FaultOnPath(FaultKind::kRename, std::string(dosName))) return Failed(dosName, ERROR_IO_DEVICE);
  if (!RenameOpenFile(AsHandle(handle_), to, true)) return Failed(dosName);
  KeepFile(from.c_str());
  // The old report under another letter case was replaced, but a file
  // system may have kept its name (wine's does): the file goes back to its
  // new name and comes again, now that nothing else stands in the way.
  std::wstring onDisk = NameOnDisk(to);
  if (!onDisk.empty() && onDisk != LeafOf(to) && RenameOpenFile(AsHandle(handle_), fromWide, true)) {
    // Should this fail, the one good report is left under its new name
    // rather than removed: the old one is gone already.
    IgnoreResult(RenameOpenFile(AsHandle(handle_), to, true));
  }
  return true;
}

// Logs are read with ReadFile: the reads cost little beside the work on
// their lines here.
bool DosFile::MapForReading(size_t, FileMapping*) { return false; }
bool DosFile::TakeMapped(FileMapping*, size_t, size_t) { return false; }
bool DosFile::FinishMapped(FileMapping*) { return false; }
void DosFile::Unmap(FileMapping*) {}

bool DosFile::Read(void* data, size_t size, size_t* got) {
  ForgetFailure();
  *got = 0;
  if (handle_ < 0) return Failed(name_, ERROR_INVALID_HANDLE);
  if (FaultOnFile(FaultKind::kRead, handle_)) return Failed(name_, ERROR_IO_DEVICE);
  HANDLE file = AsHandle(handle_);
  DWORD want = static_cast<DWORD>(size < kMaxTransfer ? size : kMaxTransfer);
  DWORD n = 0;
  bool ok = GetFileType(file) == FILE_TYPE_PIPE ? ReadPipe(file, data, want, &n) : ReadFile(file, data, want, &n, nullptr);
  if (!ok) {
    DWORD error = GetLastError();
    CheckBreak();  // a console read ends on Ctrl-C with a failure
    return Failed(name_, error);
  }
  *got = n;
  FaultNoteBytes(*got);
  return true;
}

// A short write is carried on until all is written or the disk says no.
bool DosFile::Write(const void* data, size_t size) {
  ForgetFailure();
  if (handle_ < 0) return Failed(name_, ERROR_INVALID_HANDLE);
  if (FaultOnFile(FaultKind::kWrite, handle_)) return Failed(name_, ERROR_IO_DEVICE);
  FaultNoteBytes(size);
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    DWORD n = 0;
    DWORD chunk = static_cast<DWORD>(size < kMaxTransfer ? size : kMaxTransfer);
    if (!WriteFile(AsHandle(handle_), bytes, chunk, &n, nullptr)) return Failed(name_);
    if (n == 0) return Failed(name_, ERROR_DISK_FULL);
    bytes += n;
    size -= n;
  }
  return true;
}

bool DosFile::Seek(int64_t offset) {
  ForgetFailure();
  if (handle_ < 0) return Failed(name_, ERROR_INVALID_HANDLE);
  if (FaultOnFile(FaultKind::kSeek, handle_)) return Failed(name_, ERROR_IO_DEVICE);
  LARGE_INTEGER to;
  to.QuadPart = offset;
  if (offset < 0) return Failed(name_, ERROR_NEGATIVE_SEEK);
  return SetFilePointerEx(AsHandle(handle_), to, nullptr, FILE_BEGIN) || Failed(name_);
}

// Local time by the zone's rules for that date (summer time included), as
// the time of a file made in July reads the same in December.
bool DosFile::ModificationTime(FileTime* time) {
  FILETIME written;
  SYSTEMTIME utc;
  SYSTEMTIME local;
  if (handle_ < 0 || FaultOnFile(FaultKind::kTime, handle_) ||
      !GetFileTime(AsHandle(handle_), nullptr, nullptr, &written) || !FileTimeToSystemTime(&written, &utc) ||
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

bool DosFile::Sync() {
  ForgetFailure();
  if (handle_ < 0) return Failed(name_, ERROR_INVALID_HANDLE);
  if (FaultOnFile(FaultKind::kSync, handle_)) return Failed(name_, ERROR_IO_DEVICE);
  return FlushFileBuffers(AsHandle(handle_)) || Failed(name_);
}


bool DosFile::Identity(FileId* id) { return handle_ >= 0 && IdentityOfHandle(AsHandle(handle_), id); }

// A board's files are its sysop's on Windows: any disk file that is no link.
bool DosFile::OwnedByBoardAccount() {
  BY_HANDLE_FILE_INFORMATION info;
  return handle_ >= 0 && GetFileType(AsHandle(handle_)) == FILE_TYPE_DISK &&
         GetFileInformationByHandle(AsHandle(handle_), &info) &&
         (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) == 0 &&
         info.nNumberOfLinks == 1;
}

// Opened without any access, only to learn which file it is: a link is
// followed, and a device or a pipe is not opened for its data.
bool IdentityOfName(std::string_view dosName, FileId* id) {
  std::wstring wide;
  if (!WideName(dosName, &wide)) return false;
  HANDLE handle = CreateFileW(wide.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  bool known = GetFileType(handle) == FILE_TYPE_DISK && IdentityOfHandle(handle, id);
  CloseHandle(handle);
  return known;
}

// A device is no directory, though wine would make one current. The
// reason is the last error, as LastFailureReason tells it.
bool ChangeDirectory(std::string_view path) {
  std::wstring wide;
  DWORD refusal = !WideName(path, &wide) ? ERROR_INVALID_NAME : IsDeviceName(wide) ? ERROR_DIRECTORY : ERROR_SUCCESS;
  if (refusal == ERROR_SUCCESS) return SetCurrentDirectoryW(wide.c_str());
  SetLastError(refusal);
  return false;
}

// The system's own words, in English where it has them.
std::string LastFailureReason() {
  DWORD error = GetLastError();
  char text[256];
  DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                                MAKELANGID(LANG_ENGLISH, SUBLANG_DEFAULT), text, sizeof text, nullptr);
  while (length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n' || text[length - 1] == '.')) --length;
  return length > 0 ? std::string(text, length) : "error " + std::to_string(error);
}
