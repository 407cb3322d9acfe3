// Publishing the reports as one set on Windows: an old report that another
// program holds open without FILE_SHARE_DELETE (as fopen holds it), a
// directory under a report's name, a new file swapped under its new name or
// a rename that fails after two others leaves every old report as it was,
// every new one under its new name and nothing aside; a set with its places
// free is published whole, in the names as given and with the old reports'
// attributes; a publish cut short is finished, the files still waiting put
// in place and what it set aside removed. And a close of the console window
// met while the set is put in place waits for the step before it removes the
// run's files.
#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <set>
#include <string>
#include <thread>

#include "common/phase_status.h"
#include "common/program_exit.h"
#include "platform/dos_file.h"
#include "platform/replace_set.h"
#include "platform/uncut_step.h"
#include "tests/windows/win32_fixture.h"

namespace {

using win32_fixture::BoardDirectory;
using win32_fixture::Entries;
using win32_fixture::ReadWide;
using win32_fixture::WriteWide;

const std::array<const char*, 3> kReports = {"KW_UP10.TXT", "KW_DN10.TXT", "KW_DNFIL.TXT"};
const std::array<const char*, 3> kNewNames = {"KW_UP10.NEW", "KW_DN10.NEW", "KW_DNFIL.NEW"};

std::wstring Wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }
std::string OldText(int i) { return std::string("the old ") + kReports[i] + "\r\n"; }
std::string NewText(int i) { return std::string("the new ") + kReports[i] + "\r\n"; }

// Empties the list of files to remove on the way out, which earlier tests
// filled, so that it holds this test's files alone (on a thread of its own:
// the way out keeps the step's mutex for its thread).
void ClearDoomedList() {
  std::thread([] { RemoveDoomedFiles(); }).join();
}

// A board with the three old reports, and the three new ones written and
// flushed under their new names, held open as a run holds them.
class ReportSet {
 public:
  ReportSet() {
    ClearDoomedList();
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(WriteWide(Wide(kReports[i]), OldText(i)));
  }

  void WriteNew() {
    for (int i = 0; i < 3; ++i) {
      ASSERT_TRUE(files_[i].CreateReplacement(kReports[i], kNewNames[i]));
      ASSERT_TRUE(files_[i].Write(NewText(i).data(), NewText(i).size()));
      ASSERT_TRUE(files_[i].Sync());
      set_[i] = {&files_[i], kNewNames[i], kReports[i]};
    }
  }

  bool Publish() { return ReplaceSet(set_); }

  // After a failure every new file is still the caller's, under its new
  // name; after success none is.
  void ExpectFilesLeft(bool left) {
    for (const Replacement& r : set_) EXPECT_EQ(r.file != nullptr, left) << r.dosName;
  }

  void MovePlace(int i, const char* dosName) { set_[i].dosName = dosName; }

  void Close() {
    for (DosFile& file : files_) IgnoreResult(file.Close());
  }

  void ExpectOldReports() {
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ReadWide(Wide(kReports[i])), OldText(i)) << kReports[i];
  }

 private:
  BoardDirectory board_;
  std::array<DosFile, 3> files_;
  std::array<Replacement, 3> set_;
};

std::set<std::wstring> WithNewNames() {
  return {L"KW_UP10.TXT", L"KW_DN10.TXT", L"KW_DNFIL.TXT", L"KW_UP10.NEW", L"KW_DN10.NEW", L"KW_DNFIL.NEW"};
}

TEST(Win32ReplaceSet, AnOldReportHeldOpenWithoutShareDeleteKeepsTheWholeOldSet) {
  ReportSet reports;
  reports.WriteNew();
  FILE* display = _wfopen(L"KW_DN10.TXT", L"rb");  // a bulletin display reading the second report
  ASSERT_NE(display, nullptr);
  EXPECT_FALSE(reports.Publish());
  std::fclose(display);
  reports.ExpectFilesLeft(true);
  reports.ExpectOldReports();
  EXPECT_EQ(Entries(), WithNewNames()) << "the new files back under their new names, nothing aside";
  reports.Close();
  EXPECT_EQ(ReadWide(L"KW_UP10.NEW"), NewText(0));
  // The new files are again the run's to remove on its way out.
  ClearDoomedList();
  EXPECT_EQ(Entries(), (std::set<std::wstring>{L"KW_UP10.TXT", L"KW_DN10.TXT", L"KW_DNFIL.TXT"}));
}

TEST(Win32ReplaceSet, ADirectoryUnderAReportNameKeepsTheWholeOldSet) {
  ReportSet reports;
  reports.WriteNew();
  ASSERT_TRUE(DeleteFileW(L"KW_DNFIL.TXT"));
  ASSERT_TRUE(CreateDirectoryW(L"KW_DNFIL.TXT", nullptr));
  EXPECT_FALSE(reports.Publish());
  reports.ExpectFilesLeft(true);
  reports.Close();
  EXPECT_EQ(ReadWide(L"KW_UP10.TXT"), OldText(0));
  EXPECT_EQ(ReadWide(L"KW_DN10.TXT"), OldText(1));
  EXPECT_EQ(Entries(), WithNewNames());
  EXPECT_NE(GetFileAttributesW(L"KW_DNFIL.TXT") & FILE_ATTRIBUTE_DIRECTORY, 0u);
}

// The last new file is no longer the one under its new name: nothing moves.
TEST(Win32ReplaceSet, ANewFileSwappedUnderItsNewNameKeepsTheWholeOldSet) {
  ReportSet reports;
  reports.WriteNew();
  ASSERT_TRUE(MoveFileW(L"KW_DNFIL.NEW", L"ELSEWHERE.TMP"));
  ASSERT_TRUE(WriteWide(L"KW_DNFIL.NEW", "planted"));
  EXPECT_FALSE(reports.Publish());
  reports.ExpectFilesLeft(true);
  reports.Close();
  reports.ExpectOldReports();
  EXPECT_EQ(ReadWide(L"KW_DNFIL.NEW"), "planted");
  std::set<std::wstring> expected = WithNewNames();
  expected.insert(L"ELSEWHERE.TMP");
  EXPECT_EQ(Entries(), expected);
}

// The last place is in a directory that is not there: its rename fails
// after the two before it, which go back, and the old files with them.
TEST(Win32ReplaceSet, ARenameThatFailsAfterTwoOthersPutsEverythingBack) {
  ReportSet reports;
  reports.WriteNew();
  reports.MovePlace(2, "GONE\\KW_DNFIL.TXT");
  EXPECT_FALSE(reports.Publish());
  reports.ExpectFilesLeft(true);
  reports.Close();
  reports.ExpectOldReports();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ReadWide(Wide(kNewNames[i])), NewText(i)) << kNewNames[i];
  EXPECT_EQ(Entries(), WithNewNames());
}

// Free places: the set goes in whole. An old report in lower case gives way
// to the name as given, a hidden one passes its attribute on, and an aside
// copy an earlier step left (read-only even) goes too.
TEST(Win32ReplaceSet, ASetWithItsPlacesFreeIsPublishedWhole) {
  ReportSet reports;
  ASSERT_TRUE(MoveFileW(L"KW_DN10.TXT", L"kw_dn10.txt"));
  ASSERT_TRUE(SetFileAttributesW(L"KW_UP10.TXT", FILE_ATTRIBUTE_HIDDEN));
  ASSERT_TRUE(WriteWide(L"KW_DNFIL.TXT.OLD", "left by a step that was cut short"));
  ASSERT_TRUE(SetFileAttributesW(L"KW_DNFIL.TXT.OLD", FILE_ATTRIBUTE_READONLY));
  reports.WriteNew();
  EXPECT_TRUE(reports.Publish());
  reports.ExpectFilesLeft(false);
  reports.Close();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ReadWide(Wide(kReports[i])), NewText(i)) << kReports[i];
  EXPECT_EQ(Entries(), (std::set<std::wstring>{L"KW_UP10.TXT", L"KW_DN10.TXT", L"KW_DNFIL.TXT"}));
  EXPECT_NE(GetFileAttributesW(L"KW_UP10.TXT") & FILE_ATTRIBUTE_HIDDEN, 0u);
  EXPECT_EQ(GetFileAttributesW(L"KW_DN10.TXT") & FILE_ATTRIBUTE_HIDDEN, 0u);
}

TEST(Win32ReplaceSet, AFirstPublishHasNoOldFilesToMoveAside) {
  ReportSet reports;
  for (const char* report : kReports) ASSERT_TRUE(DeleteFileW(Wide(report).c_str()));
  reports.WriteNew();
  EXPECT_TRUE(reports.Publish());
  reports.Close();
  EXPECT_EQ(Entries(), (std::set<std::wstring>{L"KW_UP10.TXT", L"KW_DN10.TXT", L"KW_DNFIL.TXT"}));
  EXPECT_EQ(ReadWide(L"KW_DN10.TXT"), NewText(1));
}

// A run that died between its renames left the upload report in place and
// its old one aside, the download report's old one aside and its new one
// waiting, and the files report not yet begun. Finishing the publish, as the
// next run does with the new files it finds waiting (opened for reading
// only), puts them in place and removes every aside copy.
TEST(Win32ReplaceSet, FinishingACutPublishPutsTheWaitingFilesInPlace) {
  BoardDirectory board;
  ClearDoomedList();
  ASSERT_TRUE(WriteWide(L"KW_UP10.TXT", NewText(0)));
  ASSERT_TRUE(WriteWide(L"KW_UP10.TXT.OLD", OldText(0)));
  ASSERT_TRUE(WriteWide(L"KW_DN10.TXT.OLD", OldText(1)));
  ASSERT_TRUE(WriteWide(L"KW_DN10.NEW", NewText(1)));
  ASSERT_TRUE(WriteWide(L"KW_DNFIL.TXT", OldText(2)));
  ASSERT_TRUE(WriteWide(L"KW_DNFIL.NEW", NewText(2)));
  std::array<DosFile, 3> waiting;
  std::array<Replacement, 3> set;
  for (int i = 0; i < 3; ++i) {
    bool found = i > 0 && waiting[i].OpenExisting(kNewNames[i], DosFile::Access::kRead);
    set[i] = {found ? &waiting[i] : nullptr, kNewNames[i], kReports[i]};
  }
  EXPECT_TRUE(ReplaceSet(set));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(set[i].file, nullptr);
    EXPECT_EQ(ReadWide(Wide(kReports[i])), NewText(i)) << kReports[i];
  }
  EXPECT_EQ(Entries(), (std::set<std::wstring>{L"KW_UP10.TXT", L"KW_DN10.TXT", L"KW_DNFIL.TXT"}));
}

// The console's close event, on the handler's thread, while the set is put
// in place: the run's files are removed only once the step is over, and a
// step that never ends holds the way out for a few seconds only.
TEST(Win32UncutStep, TheWayOutWaitsForARunningStep) {
  BoardDirectory board;
  ClearDoomedList();
  ASSERT_TRUE(WriteWide(L"KW_UP10.NEW", "a complete new report"));
  RemoveOnAbnormalEnd("KW_UP10.NEW");
  std::atomic<bool> removed{false};
  std::thread handler;
  {
    UncutStep step;
    handler = std::thread([&removed] {
      RemoveDoomedFiles();
      removed = true;
    });
    Sleep(500);
    EXPECT_FALSE(removed);
    EXPECT_EQ(ReadWide(L"KW_UP10.NEW"), "a complete new report");
  }
  handler.join();
  EXPECT_TRUE(removed);
  EXPECT_EQ(Entries(), std::set<std::wstring>{});

  UncutStep stuck;
  DWORD start = GetTickCount();
  std::thread([] { RemoveDoomedFiles(); }).join();
  DWORD waited = GetTickCount() - start;
  EXPECT_GE(waited, 3000u);
  EXPECT_LT(waited, 5000u) << "Windows ends a close handler after five seconds";
}

}  // namespace
