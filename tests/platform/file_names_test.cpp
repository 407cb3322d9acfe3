// Names on a case-sensitive disk: case-insensitive lookup per component,
// exact names first, created files replacing their lower-case twins, what
// counts as existing, and the read-only attribute honoured even for root;
// and names that other accounts may have made: links read from where they
// stand and only to what their owners could read, logs that other accounts
// plant, and devices, which are no reports.
#include "platform/file_names.h"

#include <grp.h>
#include <pwd.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "common/text_file.h"
#include "platform/dos_file.h"
#include "tests/support/require_tool.h"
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

namespace {

// What the name gives when read as the caller reads it, or "<refused>".
std::string ReadThrough(const std::string& name, DosFile::Links links) {
  DosFile file;
  if (!file.OpenExisting(name, DosFile::Access::kRead, links, DosFile::Wait::kNever)) return "<refused>";
  std::string text;
  char buffer[4096];
  size_t got = 0;
  while (file.Read(buffer, sizeof buffer, &got) && got > 0) text.append(buffer, got);
  EXPECT_TRUE(file.Close());
  return text;
}

}  // namespace

// A relative link is read from the directory that holds it, whatever the
// directory the name was given from: FILES.LOG -> logs/FILES.LOG is the
// board's logs/FILES.LOG, not .logs/FILES.LOG, and ACTIVITY.LOG ->
// ./REAL.LOG the board's REAL.LOG, not the parent directory's.
TEST(FileNames, ARelativeLinkIsReadFromTheDirectoryThatHoldsIt) {
  TempDir dir;
  const std::string board = dir.File("board");
  std::filesystem::create_directories(board + "/logs");
  std::filesystem::create_directories(board + "/.logs");
  WriteFile(board + "/logs/FILES.LOG", "the board's logs/FILES.LOG");
  WriteFile(board + "/.logs/FILES.LOG", "a planted .logs/FILES.LOG");
  WriteFile(board + "/REAL.LOG", "the board's REAL.LOG");
  WriteFile(dir.File("REAL.LOG"), "the parent's REAL.LOG");
  std::filesystem::create_symlink("logs/FILES.LOG", board + "/FILES.LOG");
  std::filesystem::create_symlink("./REAL.LOG", board + "/ACTIVITY.LOG");
  struct Case {
    const char* from;
    const char* name;
    const char* text;
  } cases[] = {
      {"board", "FILES.LOG", "the board's logs/FILES.LOG"},
      {"board", "ACTIVITY.LOG", "the board's REAL.LOG"},
      {".", "BOARD/FILES.LOG", "the board's logs/FILES.LOG"},
      {".", "BOARD/ACTIVITY.LOG", "the board's REAL.LOG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + ": " + c.name);
    InDirectory inside(dir.File(c.from));
    EXPECT_TRUE(NameExists(c.name, DosFile::Links::kOwnersOnly));
    EXPECT_EQ(ReadThrough(c.name, DosFile::Links::kOwnersOnly), c.text);
    EXPECT_EQ(ReadThrough(c.name, DosFile::Links::kFollow), c.text);
  }
}

// Root's run reads through a link of the board's owner (nobody) only what
// nobody could read itself: the kernel judges the way and the file as
// nobody, so a file whose bits let everyone read it but which lies in a
// directory only root may enter is as closed as a root-only file. A run of
// another account (daemon), which cannot take nobody's identity, judges by
// the bits of the file reached. Afterwards root's run is root again in every
// respect.
TEST(FileNames, AnotherAccountsLinkLeadsOnlyToWhatThatAccountCouldRead) {
  Accounts accounts;
  KW_REQUIRE_TOOL(HaveAccounts(&accounts), "root and the accounts nobody and daemon");
  TempDir outside;
  ASSERT_EQ(chmod(outside.path().c_str(), 0755), 0);
  std::filesystem::create_directory(outside.File("closed"));
  ASSERT_EQ(chmod(outside.File("closed").c_str(), 0700), 0);
  TempDir board;
  ASSERT_EQ(chown(board.path().c_str(), accounts.owner.pw_uid, accounts.owner.pw_gid), 0);
  ASSERT_EQ(chmod(board.path().c_str(), 0755), 0);
  struct Case {
    const char* link;    // nobody's, in nobody's board
    const char* target;  // outside the board
    mode_t mode;
    uid_t owner;
    bool root;          // what root's run reads through it
    bool daemonSees;    // what exists for a run of daemon,
    bool daemonReads;   // and what it reads
  } cases[] = {
      {"ROOT.LOG", "root-only", 0600, 0, false, false, false},
      {"CLOSED.LOG", "closed/everyones", 0644, 0, false, false, false},
      {"EVERYONES.LOG", "everyones", 0644, 0, true, true, true},
      {"NOBODYS.LOG", "nobodys", 0600, accounts.owner.pw_uid, true, true, false},  // daemon may not open it
      {"DAEMONS.LOG", "daemons", 0600, accounts.another.pw_uid, false, false, false},  // nobody may not read it
  };
  for (const Case& c : cases) {
    const std::string target = outside.File(c.target);
    WriteFile(target, c.target);
    ASSERT_EQ(chmod(target.c_str(), c.mode), 0);
    ASSERT_EQ(chown(target.c_str(), c.owner, 0), 0);
    ASSERT_EQ(symlink(target.c_str(), board.File(c.link).c_str()), 0);
    ASSERT_EQ(lchown(board.File(c.link).c_str(), accounts.owner.pw_uid, accounts.owner.pw_gid), 0);
  }
  std::vector<gid_t> groups(static_cast<size_t>(getgroups(0, nullptr)));
  ASSERT_EQ(getgroups(static_cast<int>(groups.size()), groups.data()), static_cast<int>(groups.size()));

  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    EXPECT_EQ(NameExists(board.File(c.link), DosFile::Links::kOwnersOnly), c.root);
    EXPECT_EQ(ReadThrough(board.File(c.link), DosFile::Links::kOwnersOnly), c.root ? c.target : "<refused>");
    EXPECT_EQ(ReadThrough(board.File(c.link), DosFile::Links::kFollow), c.target) << "followed as DOS does";
  }

  // Root again: its file-system identity, its groups, and its reach.
  EXPECT_EQ(setfsuid(static_cast<uid_t>(-1)), 0);
  EXPECT_EQ(setfsgid(static_cast<gid_t>(-1)), static_cast<int>(getegid()));
  std::vector<gid_t> after(static_cast<size_t>(getgroups(0, nullptr)));
  ASSERT_EQ(getgroups(static_cast<int>(after.size()), after.data()), static_cast<int>(after.size()));
  EXPECT_EQ(after, groups);
  EXPECT_EQ(ReadThrough(outside.File("daemons"), DosFile::Links::kOwnersOnly), "daemons");

  RunResult run = RunInChild([&] {
    if (setgroups(0, nullptr) != 0 || setgid(accounts.another.pw_gid) != 0 || setuid(accounts.another.pw_uid) != 0) {
      _exit(2);
    }
    int wrong = 0;
    for (const Case& c : cases) {
      bool read = ReadThrough(board.File(c.link), DosFile::Links::kOwnersOnly) == c.target;
      bool exists = NameExists(board.File(c.link), DosFile::Links::kOwnersOnly);
      if (read != c.daemonReads || exists != c.daemonSees) {
        std::fprintf(stderr, "%s: read %d, exists %d\n", c.link, read, exists);
        ++wrong;
      }
    }
    _exit(wrong == 0 ? 0 : 1);
  });
  EXPECT_EQ(run.exitCode, 0) << run.errors;
}

namespace {

enum class Kind { kRegular, kFifo, kDevice };

std::string Octal(mode_t mode) {
  char text[16];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode));
  return text;
}

// An entry made as root and given to the account.
void Plant(const std::string& path, Kind kind, uid_t owner, gid_t group, const std::string& text = "") {
  switch (kind) {
    case Kind::kRegular:
      WriteFile(path, text);
      break;
    case Kind::kFifo:
      ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
      break;
    case Kind::kDevice:  // the numbers of /dev/null
      ASSERT_EQ(mknod(path.c_str(), S_IFCHR | 0644, makedev(1, 3)), 0);
      break;
  }
  ASSERT_EQ(lchown(path.c_str(), owner, group), 0);
}

}  // namespace

// Where accounts other than the board's owner may add names (the group or
// the other write bit), a FIFO, socket or device of such an account is no
// log, so that one nobody writes cannot hold the nightly run, and where
// every account may add names, nothing of another account is. The board
// owner's and the run's own entries stay logs, and so does everything in a
// board only its owner may write. A report (the viewer's rule) is any
// regular file or FIFO and never a device, whoever made it.
TEST(FileNames, LogsPlantedByOtherAccounts) {
  Accounts accounts;
  KW_REQUIRE_TOOL(HaveAccounts(&accounts), "root and the accounts nobody and daemon");
  enum Who { kBoardOwner, kRun, kAnother };
  struct Case {
    mode_t board;
    Who who;
    Kind kind;
    bool log;
    bool report;
  } cases[] = {
      {01777, kAnother, Kind::kFifo, false, true},
      {01777, kAnother, Kind::kRegular, false, true},
      {01777, kAnother, Kind::kDevice, false, false},
      {01777, kBoardOwner, Kind::kFifo, true, true},
      {01777, kRun, Kind::kFifo, true, true},
      {01777, kBoardOwner, Kind::kRegular, true, true},
      {0775, kAnother, Kind::kFifo, false, true},
      {0775, kAnother, Kind::kDevice, false, false},
      {0775, kAnother, Kind::kRegular, true, true},
      {0775, kBoardOwner, Kind::kDevice, true, false},
      {0755, kAnother, Kind::kFifo, true, true},
      {0755, kAnother, Kind::kDevice, true, false},
  };
  for (const Case& c : cases) {
    const char* const whose[] = {"the board owner's", "the run's own", "another account's"};
    const char* const kinds[] = {"file", "FIFO", "device"};
    SCOPED_TRACE(Octal(c.board) + " board, " + whose[c.who] + " " + kinds[static_cast<int>(c.kind)]);
    TempDir board;
    ASSERT_EQ(chown(board.path().c_str(), accounts.owner.pw_uid, accounts.owner.pw_gid), 0);
    ASSERT_EQ(chmod(board.path().c_str(), c.board), 0);
    uid_t owner = c.who == kBoardOwner ? accounts.owner.pw_uid : c.who == kRun ? 0 : accounts.another.pw_uid;
    Plant(board.File("ACTIVITY.LOG"), c.kind, owner, accounts.another.pw_gid, "calls");
    EXPECT_EQ(NameExists(board.File("ACTIVITY.LOG"), DosFile::Links::kOwnersOnly), c.log);
    EXPECT_EQ(ReadThrough(board.File("ACTIVITY.LOG"), DosFile::Links::kOwnersOnly) != "<refused>", c.log);
    EXPECT_EQ(NameExists(board.File("ACTIVITY.LOG"), DosFile::Links::kOwnersOnlyNoDevices), c.report);
    EXPECT_EQ(ReadThrough(board.File("ACTIVITY.LOG"), DosFile::Links::kOwnersOnlyNoDevices) != "<refused>",
              c.report);
    // The board owner's link to such an entry of the board makes it no log either.
    ASSERT_EQ(symlink("ACTIVITY.LOG", board.File("CALLS.LOG").c_str()), 0);
    ASSERT_EQ(lchown(board.File("CALLS.LOG").c_str(), accounts.owner.pw_uid, accounts.owner.pw_gid), 0);
    EXPECT_EQ(NameExists(board.File("CALLS.LOG"), DosFile::Links::kOwnersOnly), c.log);
  }
}

// Of names that differ only in letter case, a log's is the run's own or the
// board owner's before another account's, where other accounts may add
// names: a FILES.LOG that another account writes beside the board's own
// files.log is not read in its place. Elsewhere, and for every other name,
// the exact name comes first, then the first in byte order.
TEST(FileNames, ALogsCaseTwinOfAnotherAccountComesLast) {
  Accounts accounts;
  KW_REQUIRE_TOOL(HaveAccounts(&accounts), "root and the accounts nobody and daemon");
  const uid_t owner = accounts.owner.pw_uid;
  const uid_t another = accounts.another.pw_uid;
  struct Entry {
    const char* name;
    uid_t owner;
  };
  struct Case {
    mode_t board;
    std::vector<Entry> entries;
    const char* log;    // what FILES.LOG reads as a log
    const char* other;  // and as any other name
  } cases[] = {
      {0775, {{"files.log", owner}, {"FILES.LOG", another}}, "files.log", "FILES.LOG"},
      {01775, {{"Files.Log", 0}, {"FILES.LOG", another}, {"files.log", another}}, "Files.Log", "FILES.LOG"},
      {01777, {{"files.log", owner}, {"FILES.LOG", 0}}, "FILES.LOG", "FILES.LOG"},
      {01777, {{"Files.log", another}, {"files.log", owner}}, "files.log", "Files.log"},
      {01777, {{"FILES.LOG", another}}, "<refused>", "FILES.LOG"},
      {0755, {{"files.log", owner}, {"FILES.LOG", another}}, "FILES.LOG", "FILES.LOG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Octal(c.board) + " board, " + c.log);
    TempDir board;
    ASSERT_EQ(chown(board.path().c_str(), accounts.owner.pw_uid, accounts.owner.pw_gid), 0);
    ASSERT_EQ(chmod(board.path().c_str(), c.board), 0);
    for (const Entry& entry : c.entries) Plant(board.File(entry.name), Kind::kRegular, entry.owner, 0, entry.name);
    EXPECT_EQ(ReadThrough(board.File("FILES.LOG"), DosFile::Links::kOwnersOnly), c.log);
    EXPECT_EQ(NameExists(board.File("FILES.LOG"), DosFile::Links::kOwnersOnly), c.log != std::string("<refused>"));
    EXPECT_EQ(ReadThrough(board.File("FILES.LOG"), DosFile::Links::kFollow), c.other);
    EXPECT_EQ(ReadThrough(board.File("FILES.LOG"), DosFile::Links::kOwnersOnlyNoDevices), c.other);
  }
}
