// DosFile: the plain file operations, and the modification time in local
// time.
#include "platform/dos_file.h"


#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "tests/support/test_support.h"

namespace {

// Local time for the test's length; the zone is put back afterwards.
class TimeZone {
 public:
  explicit TimeZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) {
      // Copied before setenv below, which may invalidate the pointer getenv returned.
      old_ = old;
      had_ = true;
    }
    setenv("TZ", zone, 1);
    // The C library keeps the zone it read last, and not every time conversion looks at TZ again,
    // so the change is announced here and once more on the way back.
    tzset();
  }
  ~TimeZone() {
    if (had_) {
      setenv("TZ", old_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::string old_;
  // Tells a TZ that was unset from one that was set but empty; the destructor removes the first
  // and restores the second.
  bool had_ = false;
};

}  // namespace

TEST(DosFile, ReadWriteSeek) {
  TempDir dir;
  std::string path = dir.File("DATA.BIN");
  WriteFile(path, "old contents to be emptied");
  DosFile file;
  ASSERT_TRUE(file.Create(path));
  EXPECT_EQ(ReadFile(path), "") << "emptied";
  ASSERT_TRUE(file.Write("abcdef", 6));
  char got[8] = {};
  // Not zero at the start, so the 0 expected below must come from Read itself.
  size_t n = 1;
  ASSERT_TRUE(file.Read(got, sizeof got, &n));
  EXPECT_EQ(n, 0u) << "a write leaves the position after it";
  ASSERT_TRUE(file.Seek(2));
  // Eight bytes are asked for and four are left after position 2: a short read succeeds and
  // reports its count. At the very end a read still succeeds, with a count of 0.
  ASSERT_TRUE(file.Read(got, sizeof got, &n));
  EXPECT_EQ(std::string(got, n), "cdef");
  ASSERT_TRUE(file.Read(got, sizeof got, &n));
  EXPECT_EQ(n, 0u);
  EXPECT_FALSE(file.Seek(-1));
  // The open file goes over to the new object and the old one counts as closed, yet it can be
  // opened again, as it is further down.
  DosFile moved = std::move(file);
  EXPECT_FALSE(file.is_open());
  EXPECT_TRUE(moved.Close());
  EXPECT_FALSE(moved.Close());
  EXPECT_FALSE(moved.Write("x", 1));
  EXPECT_EQ(ReadFile(path), "abcdef");

  ASSERT_TRUE(file.OpenExisting(path, DosFile::Access::kRead));
  EXPECT_FALSE(file.Write("x", 1));
  EXPECT_TRUE(file.Close());
  EXPECT_FALSE(file.OpenExisting(dir.File("MISSING.BIN"), DosFile::Access::kRead));
}

TEST(DosFile, ModificationTimeIsLocal) {
  TempDir dir;
  std::string path = dir.File("KW_UP10.TXT");
  WriteFile(path, "");
  struct Case {
    const char* zone;
    int hour;
    // The time set is 23:59:58 UTC on 31 December 1999. In POSIX notation CET-1 lies one hour east
    // of UTC, so there it reads 00:59:58 on 1 January 2000, and day, month and year all roll over.
    int day;
  } cases[] = {{"UTC0", 23, 31}, {"CET-1", 0, 1}};
  for (const Case& c : cases) {
    // Lives for one round of the loop, so each case starts from the zone the process had before.
    TimeZone zone(c.zone);
    ASSERT_TRUE(SetModificationTime(path, 1999, 12, 31, 23, 59, 58));
    DosFile file;
    ASSERT_TRUE(file.OpenExisting(path, DosFile::Access::kRead));
    FileTime time;
    ASSERT_TRUE(file.ModificationTime(&time));
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(time.hour, c.hour) << c.zone;
    EXPECT_EQ(time.day, c.day) << c.zone;
    EXPECT_EQ(time.minute, 59);
    EXPECT_EQ(time.second, 58);
    EXPECT_EQ(time.year, c.day == 31 ? 1999 : 2000);
    EXPECT_EQ(time.month, c.day == 31 ? 12 : 1);
  }
  DosFile closed;
  FileTime time;
  EXPECT_FALSE(closed.ModificationTime(&time));
}
