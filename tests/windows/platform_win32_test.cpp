// The Windows platform files: DOS files through the Win32 file API, names in
// code page 865 as the Unicode names Windows keeps, Windows' own
// case-insensitive names, the read-only attribute, directories in the way
// and the private temporary file. DosFile's portable cases are
// tests/platform/dos_file_test.cpp, built here too.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "common/failure_cause.h"
#include "common/text_file.h"
#include "platform/dos_file.h"
#include "platform/file_names.h"
#include "tests/windows/win32_fixture.h"

namespace {

// The system's words for the error, as a failure's cause gives them.
std::string ReasonOf(DWORD error) {
  SetLastError(error);
  return LastFailureReason();
}

using win32_fixture::BoardDirectory;
using win32_fixture::Entries;
using win32_fixture::ReadWide;
using win32_fixture::SetReadOnly;
using win32_fixture::WriteWide;

TEST(Win32DosFile, TextLinesGoThroughTheFileApi) {
  BoardDirectory board;
  TextWriter writer;
  ASSERT_TRUE(writer.Create("KW_UP10.TXT"));
  ASSERT_TRUE(writer.WriteLine("TOP 10 UPLOADERS"));
  ASSERT_TRUE(writer.WriteLine(std::string(70000, 'x')));  // wider than the buffer
  ASSERT_TRUE(writer.Close());
  EXPECT_EQ(ReadWide(L"KW_UP10.TXT"), "TOP 10 UPLOADERS\r\n" + std::string(70000, 'x') + "\r\n");
  TextReader reader;
  ASSERT_TRUE(reader.Open("kw_up10.txt"));
  ShortString<255> line;
  ASSERT_TRUE(reader.ReadLine(&line));
  EXPECT_EQ(line.str(), "TOP 10 UPLOADERS");
  ASSERT_TRUE(reader.ReadLine(&line));
  EXPECT_EQ(line.str(), std::string(255, 'x'));
  EXPECT_TRUE(reader.AtEnd());
  EXPECT_TRUE(reader.Close());
}

// A code-page-865 name is the Unicode name the sysop sees in Explorer, and
// Windows finds it whatever the case of its letters, Nordic ones included.
TEST(Win32FileNames, CodePage865NamesAreTheirUnicodeNames) {
  BoardDirectory board;
  DosFile file;
  ASSERT_TRUE(file.Create("BJ\x9DRN.LOG"));  // Ø
  ASSERT_TRUE(file.Write("x", 1));
  ASSERT_TRUE(file.Close());
  EXPECT_EQ(Entries(), (std::set<std::wstring>{L"BJ\u00D8RN.LOG"}));
  EXPECT_TRUE(NameExists("BJ\x9DRN.LOG"));
  EXPECT_TRUE(NameExists("bj\x9Brn.log"));  // ø: Windows folds every letter
  EXPECT_FALSE(NameExists("BJ\x9BRN"));
  ASSERT_TRUE(WriteWide(L"\u00C6RLIG \u00C5SEN.LOG", "y"));
  EXPECT_TRUE(NameExists("\x92RLIG \x8F" "SEN.LOG"));  // Æ, Å, and a blank
  EXPECT_TRUE(EraseFile("\x92RLIG \x8FSEN.LOG"));
  EXPECT_FALSE(NameExists(std::string("BJ\0RN.LOG", 9)));  // a NUL would cut the name short
}

// A file the programs create takes its name as given, also over an entry
// that differs from it in case only (Windows alone would keep the old name).
TEST(Win32FileNames, ACreatedFileTakesItsUpperCaseName) {
  BoardDirectory board;
  ASSERT_TRUE(WriteWide(L"kw_up10.txt", "old report"));
  ASSERT_TRUE(WriteWide(L"files.log", "log"));
  EXPECT_TRUE(NameExists("FILES.LOG"));
  DosFile file;
  ASSERT_TRUE(file.OpenExisting("FILES.LOG", DosFile::Access::kRead));
  EXPECT_TRUE(file.Close());
  ASSERT_TRUE(file.Create("KW_UP10.TXT"));
  ASSERT_TRUE(file.Write("new", 3));
  ASSERT_TRUE(file.Close());
  EXPECT_EQ(Entries(), (std::set<std::wstring>{L"KW_UP10.TXT", L"files.log"}));
  EXPECT_EQ(ReadWide(L"KW_UP10.TXT"), "new");
  ASSERT_TRUE(file.Create("KW_UP10.TXT"));  // the same name again: emptied in place
  ASSERT_TRUE(file.Close());
  EXPECT_EQ(ReadWide(L"KW_UP10.TXT"), "");
}

// FILE_ATTRIBUTE_READONLY is DOS's read-only attribute: such a file is never
// emptied, created over, written or deleted, by an administrator neither.
TEST(Win32FileNames, AReadOnlyFileIsNeverChanged) {
  BoardDirectory board;
  ASSERT_TRUE(WriteWide(L"KW_DN10.TXT", "kept"));
  SetReadOnly(L"KW_DN10.TXT", true);
  EXPECT_TRUE(IsReadOnly("KW_DN10.TXT"));
  EXPECT_TRUE(NameExists("KW_DN10.TXT"));
  DosFile file;
  EXPECT_FALSE(file.Create("KW_DN10.TXT"));
  EXPECT_FALSE(file.Create("kw_dn10.txt"));
  EXPECT_FALSE(file.OpenExisting("KW_DN10.TXT", DosFile::Access::kReadWrite));
  EXPECT_FALSE(EraseFile("KW_DN10.TXT"));
  EXPECT_EQ(LastFailure().file, "KW_DN10.TXT");
  EXPECT_EQ(LastFailure().reason, ReasonOf(ERROR_ACCESS_DENIED));
  ASSERT_TRUE(file.OpenExisting("KW_DN10.TXT", DosFile::Access::kRead));
  EXPECT_TRUE(file.Close());
  EXPECT_EQ(ReadWide(L"KW_DN10.TXT"), "kept");
  SetReadOnly(L"KW_DN10.TXT", false);
  EXPECT_FALSE(IsReadOnly("KW_DN10.TXT"));
  EXPECT_TRUE(EraseFile("KW_DN10.TXT"));
  EXPECT_FALSE(NameExists("KW_DN10.TXT"));
  EXPECT_FALSE(EraseFile("KW_DN10.TXT"));
  EXPECT_EQ(LastFailure().reason, ReasonOf(ERROR_FILE_NOT_FOUND));
}

// A name exists when it has attributes and is not a directory.
TEST(Win32FileNames, ADirectoryIsNoFile) {
  BoardDirectory board;
  ASSERT_TRUE(CreateDirectoryW(L"KW_STAT.TMP", nullptr));
  EXPECT_FALSE(NameExists("KW_STAT.TMP"));
  DosFile file;
  EXPECT_FALSE(file.Create("KW_STAT.TMP"));
  EXPECT_FALSE(file.OpenExisting("KW_STAT.TMP", DosFile::Access::kRead));
  EXPECT_FALSE(EraseFile("KW_STAT.TMP"));
  EXPECT_EQ(Entries(), (std::set<std::wstring>{L"KW_STAT.TMP"}));
}

// A Windows device is never a file: a DOS device name, in any case, with an
// extension, a colon or a directory, and any name whose handle is a
// character device, neither exists nor opens (a log or a report so named is
// "not found"), nor is written or made current. Names that only look like
// one are files as any other.
TEST(Win32FileNames, ADeviceIsNoFile) {
  BoardDirectory board;
  ASSERT_TRUE(CreateDirectoryW(L"LOGS", nullptr));
  for (const char* name : {"NUL", "con", "PRN", "AUX", "COM1", "lpt9", "CON.LOG", "nul.txt", "COM1:", "LOGS\\AUX.DAT",
                           "logs/com3.log", "NUL .TXT", "CONOUT$", "\\\\.\\COM2", "\\\\.\\GLOBALROOT\\Device\\Null"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(NameExists(name));
    DosFile file;
    EXPECT_FALSE(file.OpenExisting(name, DosFile::Access::kRead));
    EXPECT_FALSE(file.OpenExisting(name, DosFile::Access::kRead, DosFile::Links::kOwnersOnly, DosFile::Wait::kNever));
    TextReader reader;
    EXPECT_FALSE(reader.Open(name));
  }
  // Nor is one a file to write a report or a list to, nor a directory to
  // run in: each says why, and nothing is opened or made.
  for (const char* name : {"NUL", "com1", "LPT1.JSON", "AUX.HTM", "LOGS\\CON.TXT", "logs/nul .htm"}) {
    SCOPED_TRACE(name);
    DosFile file;
    EXPECT_FALSE(file.OpenExisting(name, DosFile::Access::kRead));
    EXPECT_EQ(LastFailure().reason, ReasonOf(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(file.CreateReplacement(name, std::string(name) + ".NEW"));
    EXPECT_EQ(LastFailure().file, name);
    EXPECT_EQ(LastFailure().reason, ReasonOf(ERROR_INVALID_NAME));
    EXPECT_FALSE(ChangeDirectory(name));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));
  }
  EXPECT_EQ(Entries(), (std::set<std::wstring>{L"LOGS"}));
  for (const char* name : {"COM10", "CONSOLE.LOG", "NULL.LOG", "AUXI", "COM.LOG", "LPT.TXT", "XCON"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(WriteWide(std::wstring(name, name + std::strlen(name)), "a log"));
    EXPECT_TRUE(NameExists(name));
    TextReader reader;
    EXPECT_TRUE(reader.Open(name));
    EXPECT_TRUE(reader.Close());
  }
}

// A report is written under its new name and put in the place of the old
// one only when it is complete: the old one's attributes are kept, an old
// report under another letter case goes, and a new file that is no longer
// the one under the new name is never put in place.
TEST(Win32DosFile, AReplacementTakesThePlaceOfTheOriginal) {
  BoardDirectory board;
  ASSERT_TRUE(WriteWide(L"kw_up10.txt", "the old report"));
  SetFileAttributesW(L"kw_up10.txt", FILE_ATTRIBUTE_HIDDEN);
  DosFile file;
  ASSERT_TRUE(file.CreateReplacement("KW_UP10.TXT", "KW_UP10.NEW"));
  ASSERT_TRUE(file.Write("the new report", 14));
  EXPECT_EQ(ReadWide(L"KW_UP10.TXT"), "the old report");  // still there meanwhile
  ASSERT_TRUE(file.Sync());
  ASSERT_TRUE(file.ReplaceOriginal("KW_UP10.NEW", "KW_UP10.TXT"));
  EXPECT_TRUE(file.Close());
  EXPECT_EQ(Entries(), (std::set<std::wstring>{L"KW_UP10.TXT"}));
  EXPECT_EQ(ReadWide(L"KW_UP10.TXT"), "the new report");
  EXPECT_NE(GetFileAttributesW(L"KW_UP10.TXT") & FILE_ATTRIBUTE_HIDDEN, 0u);

  // Another file put under the new name meanwhile is not this one.
  ASSERT_TRUE(file.CreateReplacement("KW_UP10.TXT", "KW_UP10.NEW"));
  ASSERT_TRUE(MoveFileW(L"KW_UP10.NEW", L"ELSEWHERE.TMP"));
  ASSERT_TRUE(WriteWide(L"KW_UP10.NEW", "planted"));
  EXPECT_FALSE(file.ReplaceOriginal("KW_UP10.NEW", "KW_UP10.TXT"));
  EXPECT_TRUE(file.Close());
  EXPECT_EQ(ReadWide(L"KW_UP10.TXT"), "the new report");
  EXPECT_EQ(ReadWide(L"KW_UP10.NEW"), "planted");

  // A read-only report is never replaced; a directory neither.
  SetReadOnly(L"KW_UP10.TXT", true);
  EXPECT_FALSE(file.CreateReplacement("KW_UP10.TXT", "KW_UP10.NEW"));
  ASSERT_TRUE(CreateDirectoryW(L"KW_DN10.TXT", nullptr));
  EXPECT_FALSE(file.CreateReplacement("KW_DN10.TXT", "KW_DN10.NEW"));
}

// The files a run must not leave behind go on the way out, whatever they
// are but a directory, read-only ones too.
TEST(Win32FileNames, RemoveEntryQuietlyTakesAnythingButADirectory) {
  BoardDirectory board;
  ASSERT_TRUE(WriteWide(L"KW_UP10.NEW", "left by a run that was killed"));
  SetReadOnly(L"KW_UP10.NEW", true);
  ASSERT_TRUE(WriteWide(L"BJ\u00D8RN.NEW", ""));
  ASSERT_TRUE(CreateDirectoryW(L"KW_DN10.NEW", nullptr));
  RemoveEntryQuietly("KW_UP10.NEW");
  RemoveEntryQuietly("BJ\x9DRN.NEW");
  RemoveEntryQuietly("KW_DN10.NEW");
  RemoveEntryQuietly("MISSING.NEW");
  EXPECT_EQ(Entries(), (std::set<std::wstring>{L"KW_DN10.NEW"}));
}

}  // namespace
