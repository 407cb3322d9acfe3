// The file tests' seam on Windows: a temporary directory made current, so
// that an entry's name is the name itself, its files made and read through
// the Win32 API by their Unicode names, and the zone the test run gives the
// whole process (TZ, set in tests/windows/CMakeLists.txt), which a test
// cannot change from within.
#include "tests/platform/file_fixture.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/windows/win32_fixture.h"

namespace {

constexpr char kCentralEuropeanZone[] = "CET-1CEST,M3.5.0,M10.5.0/3";

std::wstring Wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

}  // namespace

struct FileFixture::Directory {
  win32_fixture::BoardDirectory board;
};

FileFixture::FileFixture() : directory_(std::make_unique<Directory>()) {}
FileFixture::~FileFixture() = default;

std::string FileFixture::Name(const std::string& entry) const { return entry; }

bool FileFixture::Write(const std::string& entry, const std::string& bytes) const {
  return win32_fixture::WriteWide(Wide(entry), bytes);
}

std::string FileFixture::Read(const std::string& entry) const { return win32_fixture::ReadWide(Wide(entry)); }

bool FileFixture::Stamp(const std::string& entry, int year, int month, int day, int hour, int minute,
                        int second) const {
  SYSTEMTIME utc = {static_cast<WORD>(year), static_cast<WORD>(month), 0, static_cast<WORD>(day),
                    static_cast<WORD>(hour), static_cast<WORD>(minute), static_cast<WORD>(second), 0};
  FILETIME stamp;
  if (!SystemTimeToFileTime(&utc, &stamp)) return false;
  HANDLE handle = CreateFileW(Wide(entry).c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  bool set = SetFileTime(handle, nullptr, nullptr, &stamp);
  return CloseHandle(handle) && set;
}

CentralEuropeanTime::CentralEuropeanTime() {
  const char* zone = std::getenv("TZ");
  EXPECT_TRUE(zone != nullptr && std::string(zone) == kCentralEuropeanZone)
      << "the Windows tests run with TZ=" << kCentralEuropeanZone;
}

CentralEuropeanTime::~CentralEuropeanTime() = default;
