// DosFile: the plain file operations, the modification time in local time,
// and what a create writes into.
#include "platform/dos_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
      old_ = old;
      had_ = true;
    }
    setenv("TZ", zone, 1);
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
  size_t n = 1;
  ASSERT_TRUE(file.Read(got, sizeof got, &n));
  EXPECT_EQ(n, 0u) << "a write leaves the position after it";
  ASSERT_TRUE(file.Seek(2));
  ASSERT_TRUE(file.Read(got, sizeof got, &n));
  EXPECT_EQ(std::string(got, n), "cdef");
  ASSERT_TRUE(file.Read(got, sizeof got, &n));
  EXPECT_EQ(n, 0u);
  EXPECT_FALSE(file.Seek(-1));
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
    int day;
  } cases[] = {{"UTC0", 23, 31}, {"CET-1", 0, 1}};
  for (const Case& c : cases) {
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

// A name the run creates is written in place only when it holds the run's
// own regular file and no other name leads to that file. A hard link to a
// file elsewhere (another account may plant one where the kernel lets it
// link files it does not own) and a file of another account are left as
// they are: the name is removed and a new file made under it.
TEST(DosFile, CreateNeverWritesThroughAHardLinkOrIntoAnotherAccountsFile) {
  TempDir outside;
  TempDir board;
  const std::string elsewhere = outside.File("elsewhere");
  WriteFile(elsewhere, "a file outside the board");
  ASSERT_EQ(chmod(elsewhere.c_str(), 0640), 0);
  ASSERT_EQ(link(elsewhere.c_str(), board.File("KW_UP.TMP").c_str()), 0);
  WriteFile(board.File("KW_DN.TMP"), "another account's file");
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(chown(board.File("KW_DN.TMP").c_str(), 65534, 65534), 0);
  }
  int another = open(board.File("KW_DN.TMP").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(another, 0);
  WriteFile(board.File("KW_STAT.TMP"), "the run's own scratch file");
  struct stat own;
  ASSERT_EQ(stat(board.File("KW_STAT.TMP").c_str(), &own), 0);

  for (const char* name : {"KW_UP.TMP", "KW_DN.TMP", "KW_STAT.TMP"}) {
    SCOPED_TRACE(name);
    DosFile file;
    ASSERT_TRUE(file.Create(board.File(name)));
    ASSERT_TRUE(file.Write("new", 3));
    ASSERT_TRUE(file.Close());
    EXPECT_EQ(ReadFile(board.File(name)), "new");
    struct stat made;
    ASSERT_EQ(stat(board.File(name).c_str(), &made), 0);
    EXPECT_EQ(made.st_nlink, 1u);
    EXPECT_EQ(made.st_uid, geteuid());
  }
  struct stat outsideFile;
  ASSERT_EQ(stat(elsewhere.c_str(), &outsideFile), 0);
  EXPECT_EQ(ReadFile(elsewhere), "a file outside the board");
  EXPECT_EQ(outsideFile.st_mode & 07777, 0640u);
  EXPECT_EQ(outsideFile.st_nlink, 1u) << "the board's name for it is gone";
  char held[64];
  ssize_t n = pread(another, held, sizeof held, 0);
  close(another);
  if (root) {
    EXPECT_EQ(std::string(held, n > 0 ? static_cast<size_t>(n) : 0), "another account's file");
  }
  struct stat reused;
  ASSERT_EQ(stat(board.File("KW_STAT.TMP").c_str(), &reused), 0);
  EXPECT_EQ(reused.st_ino, own.st_ino) << "the run's own file is emptied in place";
}
