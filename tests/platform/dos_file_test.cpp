// DosFile on both systems, through the file tests' seam (file_fixture.h):
// the plain file operations, and the modification time in local time.
#include "platform/dos_file.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "tests/platform/file_fixture.h"

// Takes one DosFile through create, write, seek, move and reopen, then checks modification times
// under a fixed zone. FileFixture makes and inspects the files, so a DosFile error cannot cancel
// itself out on both sides of a check.
TEST(DosFile, ReadWriteSeek) {
  FileFixture dir;
  ASSERT_TRUE(dir.Write("DATA.BIN", "old contents to be emptied"));
  DosFile file;
  ASSERT_TRUE(file.Create(dir.Name("DATA.BIN")));
  EXPECT_EQ(dir.Read("DATA.BIN"), "") << "emptied";
  ASSERT_TRUE(file.Write("abcdef", 6));
  char got[8] = {};
  // Starts nonzero so that the check below shows Read storing a count of 0.
  size_t n = 1;
  ASSERT_TRUE(file.Read(got, sizeof got, &n));
  EXPECT_EQ(n, 0u) << "a write leaves the position after it";
  ASSERT_TRUE(file.Seek(2));
  ASSERT_TRUE(file.Read(got, sizeof got, &n));
  EXPECT_EQ(std::string(got, n), "cdef");
  // At the end of the file a read succeeds with 0 bytes; it does not fail.
  ASSERT_TRUE(file.Read(got, sizeof got, &n));
  EXPECT_EQ(n, 0u);
  EXPECT_FALSE(file.Seek(-1));
  // The move leaves file closed but reusable: it opens the same name again further down.
  DosFile moved = std::move(file);
  EXPECT_FALSE(file.is_open());
  EXPECT_TRUE(moved.Close());
  EXPECT_FALSE(moved.Close());
  EXPECT_FALSE(moved.Write("x", 1));
  EXPECT_EQ(dir.Read("DATA.BIN"), "abcdef");

  ASSERT_TRUE(file.OpenExisting(dir.Name("DATA.BIN"), DosFile::Access::kRead));
  EXPECT_FALSE(file.Write("x", 1));
  EXPECT_TRUE(file.Close());
  EXPECT_FALSE(file.OpenExisting(dir.Name("MISSING.BIN"), DosFile::Access::kRead));
}

// The local time by the zone's rules for the date, winter and summer.
TEST(DosFile, ModificationTimeIsLocal) {
  FileFixture dir;
  CentralEuropeanTime zone;
  ASSERT_TRUE(dir.Write("KW_UP10.TXT", ""));
  struct Case {
    int year, month, day, hour;  // UTC
    // The zone is UTC+1 in winter and UTC+2 in summer, so 23:59:58 on 31 December becomes 00:59:58
    // on 1 January, and 12:59:58 in July becomes 14:59:58.
    FileTime local;
  } cases[] = {
      {1999, 12, 31, 23, {2000, 1, 1, 0, 59, 58}},  // into the next day, month and year
      {2026, 7, 1, 12, {2026, 7, 1, 14, 59, 58}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.year);
    ASSERT_TRUE(dir.Stamp("KW_UP10.TXT", c.year, c.month, c.day, c.hour, 59, 58));
    DosFile file;
    ASSERT_TRUE(file.OpenExisting(dir.Name("KW_UP10.TXT"), DosFile::Access::kRead));
    FileTime time;
    ASSERT_TRUE(file.ModificationTime(&time));
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(time.year, c.local.year);
    EXPECT_EQ(time.month, c.local.month);
    EXPECT_EQ(time.day, c.local.day);
    EXPECT_EQ(time.hour, c.local.hour);
    EXPECT_EQ(time.minute, 59);
    EXPECT_EQ(time.second, 58);
  }
  DosFile closed;
  FileTime time;
  EXPECT_FALSE(closed.ModificationTime(&time));
}
