// Names on a case-sensitive disk: case-insensitive lookup per component,
// exact names first, created files replacing their lower-case twins, what
// counts as existing, and the read-only attribute honoured even for root.
#include "platform/file_names.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "platform/dos_file.h"
#include "platform/text_file.h"
#include "tests/support/test_support.h"

namespace {

// Gives the names as they are spelled on disk, which shows whether a twin in other case is still
// there; opening a file by name would not tell.
std::set<std::string> Entries(const std::string& directory) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// Runs the test body inside the directory, as the programs run in the board's.
class InDirectory {
 public:
  // The old directory is taken in the initialiser list, before the body changes it.
  explicit InDirectory(const std::string& path) : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(path);
  }
  // Objects end in reverse order, so one declared after a TempDir leaves the directory before the
  // TempDir ends.
  ~InDirectory() { std::filesystem::current_path(old_); }

 private:
  std::filesystem::path old_;
};

}  // namespace

TEST(FileNames, ResolvesEachComponentWithoutCase) {
  TempDir dir;
  std::filesystem::create_directories(dir.File("Board/Logs"));
  WriteFile(dir.File("Board/Logs/Files.log"), "");
  WriteFile(dir.File("Board/\x91se.log"), "");  // code-page-865 ae
  WriteFile(dir.File("Board/\xD1\x86.log"), "");  // a UTF-8 name whose second byte upper-cases (0x86)
  const std::string root = dir.path() + "/";
  struct Case {
    // From the first component that is not found, the rest stays as given: BOARD/MISSING/FILES.LOG
    // becomes Board/MISSING/FILES.LOG. Dots and doubled slashes are kept too. Letters compare as
    // single code-page bytes, not as UTF-8: 0x86 upper-cases to 0x8F, so the name with D1 8F finds
    // the one with D1 86.
    std::string name, resolved;
  } cases[] = {
      {"BOARD/LOGS/FILES.LOG", "Board/Logs/Files.log"},
      {"board/logs/files.log", "Board/Logs/Files.log"},
      {"BOARD/LOGS/NEW.TXT", "Board/Logs/NEW.TXT"},
      {"BOARD/MISSING/FILES.LOG", "Board/MISSING/FILES.LOG"},
      {"BOARD/./LOGS/../LOGS/FILES.LOG", "Board/./Logs/../Logs/Files.log"},
      {"BOARD//LOGS/", "Board//Logs/"},
      // Names match when they upper-case alike, Nordic letters included.
      {"BOARD/\x91SE.LOG", "Board/\x91se.log"},
      {"BOARD/\x92SE.LOG", "Board/\x91se.log"},
      {"BOARD/\xD1\x8F.LOG", "Board/\xD1\x86.log"},
      {"FILES.LOG", "FILES.LOG"},
  };
  for (const Case& c : cases) EXPECT_EQ(ResolveName(root + c.name), root + c.resolved) << c.name;
  EXPECT_EQ(ResolveName(""), "");

  // From here on names are relative, and the lookup has to start in the current directory without
  // a leading path.
  InDirectory inside(dir.path());
  EXPECT_EQ(ResolveName("BOARD/LOGS/FILES.LOG"), "Board/Logs/Files.log");
  EXPECT_TRUE(NameExists("BOARD/LOGS/FILES.LOG"));
  EXPECT_FALSE(NameExists("FILES.LOG"));  // only the current directory, no search
}

TEST(FileNames, PrefersTheExactName) {
  TempDir dir;
  // Five spellings of one name, each file holding its own, as a case-sensitive disk allows.
  for (const char* name : {"kw_up10.txt", "Kw_Up10.Txt", "KW_UP10.TXT", "kW_uP10.tXt", "KW_UP10.txt"}) {
    WriteFile(dir.File(name), name);
  }
  EXPECT_EQ(ResolveName(dir.File("KW_UP10.TXT")), dir.File("KW_UP10.TXT"));
  EXPECT_EQ(ResolveName(dir.File("kw_up10.txt")), dir.File("kw_up10.txt"));
  // No file is spelled this way, so all five match only without case. Capitals sort before small
  // letters in ASCII, which puts KW_UP10.TXT ahead of KW_UP10.txt, Kw_Up10.Txt and the two that
  // begin with a small k.
  EXPECT_EQ(ResolveName(dir.File("KW_up10.TXT")), dir.File("KW_UP10.TXT"));  // first in byte order
}

TEST(FileNames, WhatExists) {
  TempDir dir;
  WriteFile(dir.File("files.log"), "x");
  std::filesystem::create_directory(dir.File("KW_DN10.TXT"));
  // A FIFO counts as existing although it is no regular file. Opening one for reading normally
  // waits for a writer, so an existence check that opened the name could hang here.
  ASSERT_EQ(mkfifo(dir.File("ACTIVITY.LOG").c_str(), 0666), 0);
  // The link itself is there but its target is not, and the target decides.
  std::filesystem::create_symlink(dir.File("nowhere"), dir.File("LINK.TXT"));
  EXPECT_TRUE(NameExists(dir.File("FILES.LOG")));
  EXPECT_TRUE(NameExists(dir.File("ACTIVITY.LOG")));
  EXPECT_FALSE(NameExists(dir.File("KW_DN10.TXT")));
  EXPECT_FALSE(NameExists(dir.File("MISSING.LOG")));
  EXPECT_FALSE(NameExists(dir.File("LINK.TXT")));
  EXPECT_FALSE(NameExists(""));
}

TEST(FileNames, CreateReplacesALowerCaseTwin) {
  TempDir dir;
  // Longer than the new report, so any of the old text left behind would show in the comparison
  // below.
  WriteFile(dir.File("kw_up10.txt"), "old report, longer than the new one\r\n");
  WriteFile(dir.File("other.txt"), "kept");
  TextWriter writer;
  ASSERT_TRUE(writer.Create(dir.File("KW_UP10.TXT")));
  ASSERT_TRUE(writer.WriteLine("new"));
  ASSERT_TRUE(writer.Close());
  // Without the removal both spellings would stand side by side, and a later lookup in other case
  // could find the old report.
  EXPECT_EQ(Entries(dir.path()), (std::set<std::string>{"KW_UP10.TXT", "other.txt"}));
  EXPECT_EQ(ReadFile(dir.File("KW_UP10.TXT")), "new\r\n");

  // Directories on the way resolve too; the file keeps its given name.
  std::filesystem::create_directory(dir.File("Reports"));
  // Created over in upper case below: the directory is found as Reports, while the file is listed
  // as KW_DN10.TXT and no longer as kw_dn10.txt.
  WriteFile(dir.File("Reports/kw_dn10.txt"), "old");
  DosFile file;
  ASSERT_TRUE(file.Create(dir.File("REPORTS/KW_DN10.TXT")));
  ASSERT_TRUE(file.Close());
  EXPECT_EQ(Entries(dir.File("Reports")), (std::set<std::string>{"KW_DN10.TXT"}));
  EXPECT_EQ(ReadFile(dir.File("Reports/KW_DN10.TXT")), "");
}

TEST(FileNames, ReadOnlyFilesAreNotChanged) {
  TempDir dir;
  WriteFile(dir.File("KW_UP10.TXT"), "exact");
  WriteFile(dir.File("kw_dn10.txt"), "twin");
  SetReadOnly(dir.File("KW_UP10.TXT"), true);
  SetReadOnly(dir.File("kw_dn10.txt"), true);
  DosFile file;
  // The second name differs in case from its file, so the attribute has to be looked up on the
  // resolved name and not on the one given.
  for (const char* name : {"KW_UP10.TXT", "KW_DN10.TXT"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(IsReadOnly(dir.File(name)));
    EXPECT_TRUE(NameExists(dir.File(name)));
    EXPECT_FALSE(file.Create(dir.File(name)));
    EXPECT_FALSE(file.OpenExisting(dir.File(name), DosFile::Access::kReadWrite));
    EXPECT_FALSE(EraseFile(dir.File(name)));
    // Only changes are refused; reading a read-only file still works.
    EXPECT_TRUE(file.OpenExisting(dir.File(name), DosFile::Access::kRead));
    EXPECT_TRUE(file.Close());
  }
  // A Create that removed the lower-case twin before checking its attribute would fail here, with
  // the file already gone.
  EXPECT_EQ(Entries(dir.path()), (std::set<std::string>{"KW_UP10.TXT", "kw_dn10.txt"}));
  EXPECT_EQ(ReadFile(dir.File("KW_UP10.TXT")), "exact");
  EXPECT_EQ(ReadFile(dir.File("kw_dn10.txt")), "twin");

  SetReadOnly(dir.File("KW_UP10.TXT"), false);
  EXPECT_FALSE(IsReadOnly(dir.File("KW_UP10.TXT")));
  // A missing file is not read-only, so the attribute alone does not tell whether a name exists.
  EXPECT_FALSE(IsReadOnly(dir.File("MISSING.TXT")));
}

TEST(FileNames, DirectoriesAreNeitherOpenedNorCreatedOverNorErased) {
  TempDir dir;
  // Lower case on purpose: the calls below use capitals and must still meet the directory, instead
  // of creating a file beside it.
  std::filesystem::create_directory(dir.File("kw_stat.tmp"));
  DosFile file;
  EXPECT_FALSE(file.OpenExisting(dir.File("KW_STAT.TMP"), DosFile::Access::kRead));
  EXPECT_FALSE(file.Create(dir.File("KW_STAT.TMP")));
  EXPECT_FALSE(EraseFile(dir.File("KW_STAT.TMP")));
  EXPECT_EQ(Entries(dir.path()), (std::set<std::string>{"kw_stat.tmp"}));
}

TEST(FileNames, EraseFile) {
  TempDir dir;
  WriteFile(dir.File("KW_UP.TMP"), "x");
  WriteFile(dir.File("kw_dn.tmp"), "x");
  EXPECT_TRUE(EraseFile(dir.File("KW_UP.TMP")));
  EXPECT_TRUE(EraseFile(dir.File("KW_DN.TMP")));
  // The file went with the first call, and erasing a name that is not there is reported as a
  // failure.
  EXPECT_FALSE(EraseFile(dir.File("KW_UP.TMP")));
  EXPECT_TRUE(Entries(dir.path()).empty());
}
