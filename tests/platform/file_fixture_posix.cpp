// The file tests' seam on Linux: a temporary directory named by its full
// path, and the zone set through TZ for this process.
#include "tests/platform/file_fixture.h"

#include <cstdlib>
#include <ctime>

#include "tests/support/test_support.h"

// Keeps each fixture's files in a TempDir it owns and reaches them by the path that Name builds.
// CentralEuropeanTime swaps the process-wide TZ when constructed and puts the old state back when
// destroyed.
struct FileFixture::Directory {
  TempDir dir;
};

FileFixture::FileFixture() : directory_(std::make_unique<Directory>()) {}
FileFixture::~FileFixture() = default;

std::string FileFixture::Name(const std::string& entry) const { return directory_->dir.File(entry); }

bool FileFixture::Write(const std::string& entry, const std::string& bytes) const {
  WriteFile(Name(entry), bytes);
  // Reading back turns a failed or short write into false.
  return ReadFile(Name(entry)) == bytes;
}

std::string FileFixture::Read(const std::string& entry) const { return ReadFile(Name(entry)); }

bool FileFixture::Stamp(const std::string& entry, int year, int month, int day, int hour, int minute,
                        int second) const {
  return SetModificationTime(Name(entry), year, month, day, hour, minute, second);
}

CentralEuropeanTime::CentralEuropeanTime() {
  if (const char* old = std::getenv("TZ")) {
    // Copied because setenv may overwrite the string getenv points to; had_ tells an unset TZ from
    // an empty one.
    old_ = old;
    had_ = true;
  }
  setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
  tzset();
}

CentralEuropeanTime::~CentralEuropeanTime() {
  if (had_) {
    setenv("TZ", old_.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}
