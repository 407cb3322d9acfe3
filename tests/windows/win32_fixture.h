// Helpers of the Windows unit tests: a fresh board directory made current
// for the test's length, and files made and looked at through the Win32 API
// by their Unicode names, as Explorer would show them.
#ifndef KW_TESTS_WINDOWS_WIN32_FIXTURE_H_
#define KW_TESTS_WINDOWS_WIN32_FIXTURE_H_

#include <windows.h>

#include <set>
#include <string>

namespace win32_fixture {

// A new directory under the temporary folder, current while the object lives.
class BoardDirectory {
 public:
  BoardDirectory() {
    wchar_t folder[MAX_PATH + 1];
    GetTempPathW(MAX_PATH + 1, folder);
    for (unsigned n = GetTickCount();; ++n) {
      path_ = std::wstring(folder) + L"kw_win_test_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
              std::to_wstring(n);
      if (CreateDirectoryW(path_.c_str(), nullptr)) break;
    }
    wchar_t old[MAX_PATH + 1];
    GetCurrentDirectoryW(MAX_PATH + 1, old);
    old_ = old;
    SetCurrentDirectoryW(path_.c_str());
  }
  ~BoardDirectory() {
    SetCurrentDirectoryW(old_.c_str());
    Remove(path_);
  }
  BoardDirectory(const BoardDirectory&) = delete;
  BoardDirectory& operator=(const BoardDirectory&) = delete;

  const std::wstring& path() const { return path_; }

 private:
  // Read-only entries are made writable first, so that they can go.
  static void Remove(const std::wstring& directory) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((directory + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        std::wstring path = directory + L"\\" + name;
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
          Remove(path);
        } else {
          DeleteFileW(path.c_str());
        }
      } while (FindNextFileW(search, &found));
      FindClose(search);
    }
    RemoveDirectoryW(directory.c_str());
  }

  std::wstring path_;
  std::wstring old_;
};

inline bool WriteWide(const std::wstring& name, const std::string& bytes) {
  HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
            written == bytes.size();
  return CloseHandle(file) && ok;
}

// The bytes of the file; "<missing>" when it cannot be opened.
inline std::string ReadWide(const std::wstring& name) {
  HANDLE file = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "<missing>";
  std::string bytes;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
  CloseHandle(file);
  return bytes;
}

// The names in the current directory, as the system lists them.
inline std::set<std::wstring> Entries() {
  std::set<std::wstring> names;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(L"*", &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") names.insert(name);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

inline void SetReadOnly(const std::wstring& name, bool readOnly) {
  SetFileAttributesW(name.c_str(), readOnly ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL);
}

}  // namespace win32_fixture

#endif  // KW_TESTS_WINDOWS_WIN32_FIXTURE_H_
