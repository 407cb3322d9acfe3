// Names on a Windows disk: Windows finds a name without case itself (by its
// own rules, which fold every letter, not only a-z), so a DOS name stands
// for itself; the read-only attribute is FILE_ATTRIBUTE_READONLY.
#include "platform/file_names.h"

#include <windows.h>

#include "platform/wide_text_win32.h"

namespace {

constexpr DWORD kNoAttributes = INVALID_FILE_ATTRIBUTES;

DWORD Attributes(std::string_view dos_name) {
  std::wstring wide;
  if (!WideName(dos_name, &wide)) return kNoAttributes;
  return GetFileAttributesW(wide.c_str());
}

bool IsDirectory(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }
bool IsReadOnlyAttribute(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_READONLY) != 0; }

// The name the entry has on disk, which may differ from the name it was
// found by in case; empty when it cannot be read.
std::wstring NameOnDisk(const std::wstring& wide) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(wide.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return {};
  FindClose(search);
  return found.cFileName;
}

std::wstring LeafOf(const std::wstring& wide) {
  size_t cut = wide.find_last_of(L"/\\:");
  return cut == std::wstring::npos ? wide : wide.substr(cut + 1);
}

}  // namespace

std::string ResolveName(std::string_view dos_name) { return std::string(dos_name); }

bool NameExists(std::string_view dos_name) {
  DWORD attributes = Attributes(dos_name);
  return attributes != kNoAttributes && !IsDirectory(attributes);
}

// A disk file, not a device (CON, NUL, COM1), a pipe or a directory.
bool IsRegularFile(std::string_view dos_name) {
  std::wstring wide;
  if (!WideName(dos_name, &wide)) return false;
  HANDLE handle = CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  bool regular = GetFileType(handle) == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &info) &&
                 !IsDirectory(info.dwFileAttributes);
  CloseHandle(handle);
  return regular;
}

bool IsReadOnly(std::string_view dos_name) {
  DWORD attributes = Attributes(dos_name);
  return attributes != kNoAttributes && IsReadOnlyAttribute(attributes);
}

bool EraseFile(std::string_view dos_name) {
  std::wstring wide;
  if (!WideName(dos_name, &wide)) return false;
  DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == kNoAttributes || IsDirectory(attributes) || IsReadOnlyAttribute(attributes)) return false;
  return DeleteFileW(wide.c_str());
}

// An existing entry whose name differs from the wanted one in case only is
// deleted first, so that the new file takes the name as given ("KW_UP10.TXT"
// replacing "kw_up10.txt"), as on every other system the programs run on;
// Windows would keep the old entry's name.
bool PrepareCreate(std::string_view dos_name, std::string* host_path) {
  std::wstring wide;
  if (!WideName(dos_name, &wide)) return false;
  DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes != kNoAttributes) {
    if (IsDirectory(attributes) || IsReadOnlyAttribute(attributes)) return false;
    std::wstring existing = NameOnDisk(wide);
    if (!existing.empty() && existing != LeafOf(wide) && !DeleteFileW(wide.c_str())) return false;
  }
  *host_path = std::string(dos_name);
  return true;
}
