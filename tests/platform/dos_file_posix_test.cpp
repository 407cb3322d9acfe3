// DosFile on Linux: what a create writes into.
#include "platform/dos_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_support.h"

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
