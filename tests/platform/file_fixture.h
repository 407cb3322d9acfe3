// The seam of the file tests that run on both systems: a fresh directory,
// its files made, read and stamped by the system's own means rather than by
// the file services under test, and local time set to one zone. Each
// system's test binary links its own half (file_fixture_posix.cpp,
// file_fixture_win32.cpp).
#ifndef KW_TESTS_PLATFORM_FILE_FIXTURE_H_
#define KW_TESTS_PLATFORM_FILE_FIXTURE_H_

#include <memory>
#include <string>

class FileFixture {
 public:
  FileFixture();
  ~FileFixture();
  FileFixture(const FileFixture&) = delete;
  FileFixture& operator=(const FileFixture&) = delete;

  // The name the file services are given for the directory's entry.
  std::string Name(const std::string& entry) const;

  bool Write(const std::string& entry, const std::string& bytes) const;
  std::string Read(const std::string& entry) const;
  // Sets the entry's modification time to the wall time read as UTC.
  bool Stamp(const std::string& entry, int year, int month, int day, int hour, int minute, int second) const;

 private:
  struct Directory;
  std::unique_ptr<Directory> directory_;
};

// Local time is Central European time, with its summer time, while the
// object lives.
class CentralEuropeanTime {
 public:
  CentralEuropeanTime();
  ~CentralEuropeanTime();
  CentralEuropeanTime(const CentralEuropeanTime&) = delete;
  CentralEuropeanTime& operator=(const CentralEuropeanTime&) = delete;

 private:
  std::string old_;
  bool had_ = false;
};

#endif  // KW_TESTS_PLATFORM_FILE_FIXTURE_H_
