// The tallies of a transfer log, run in a board directory: the scratch files
// they leave, record by record, and the run's totals.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "analyser/driver.h"
#include "analyser/tally_records.h"
#include "analyser/top_files_report.h"
#include "analyser/transfer_tally.h"
#include "tests/analyser/records_fixture.h"
#include "tests/support/board_lines.h"
#include "tests/support/test_support.h"

namespace {

using namespace records_fixture;

using board_lines::Transfer;

// The division drops an incomplete tail, so a file of 130 bytes would come back as two 64-byte
// records. UserPass checks the remainder itself for that reason.
std::vector<RecordBytes> Records(const std::string& bytes) {
  std::vector<RecordBytes> records(bytes.size() / kRecordSize);
  for (size_t r = 0; r < records.size(); ++r) {
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(r * kRecordSize), kRecordSize, records[r].begin());
  }
  return records;
}

class TallyPass : public ::testing::Test {
 protected:
  void SetUp() override {
    // The old directory has to be saved before the chdir, because TearDown returns to it.
    ASSERT_NE(getcwd(home_, sizeof home_), nullptr);
    ASSERT_EQ(chdir(dir_.path().c_str()), 0);
    ResetAnalysisState(&state_);
  }
  // Runs before the members are destroyed, so the process has left dir_ by the time its destructor
  // runs.
  void TearDown() override { ASSERT_EQ(chdir(home_), 0); }

  std::vector<UserTally> UserPass(const std::string& log) {
    WriteFile(dir_.File("FILES.LOG"), log);
    // EXPECT rather than ASSERT here: gtest's ASSERT macros return without a value and do not
    // compile in a function that returns a vector.
    EXPECT_TRUE(TallyUserTransfers("FILES.LOG", NothingToTake, &reading_, &state_, &tallies_).ok());
    std::string up = ReadFile(dir_.File("KW_UP.TMP"));
    EXPECT_EQ(up, ReadFile(dir_.File("KW_DN.TMP"))) << "the two scratch files are identical";
    EXPECT_EQ(up.size() % kRecordSize, 0u);
    std::vector<UserTally> users;
    for (const RecordBytes& r : Records(up)) {
      // Decoding takes only the fields and encoding puts zeros behind them, so a leftover byte
      // after a short name would make the two differ.
      EXPECT_EQ(r, EncodeUserTally(DecodeUserTally(r))) << "tails written as zeros";
      users.push_back(DecodeUserTally(r));
    }
    return users;
  }

  std::vector<FileTally> FilePass(const std::string& log) {
    WriteFile(dir_.File("FILES.LOG"), log);
    // The one reading counts the files too.
    EXPECT_TRUE(TallyUserTransfers("FILES.LOG", NothingToTake, &reading_, &state_, &tallies_).ok());
    DosFile scratch;
    // The tally above only fills tallies_.files; KW_STAT.TMP gets its records from this call, so
    // it has to come before the read below.
    EXPECT_TRUE(WriteFileScratch(tallies_.files, &scratch).ok());
    std::vector<FileTally> files;
    for (const RecordBytes& r : Records(ReadFile(dir_.File("KW_STAT.TMP")))) {
      EXPECT_EQ(r, EncodeFileTally(DecodeFileTally(r))) << "reserved bytes and tails written as zeros";
      files.push_back(DecodeFileTally(r));
    }
    return files;
  }

  static bool NothingToTake() { return true; }

  TempDir dir_;
  char home_[4096];
  AnalysisRecord state_;
  LogReading reading_;
  TransferTallies tallies_;
};

TEST_F(TallyPass, UsersInOrderOfFirstLineReplacedByTheLatest) {
  std::vector<UserTally> users = UserPass(
      Transfer('U', "A.ZIP", "alice", "920101 0100") + Transfer('D', "B.ZIP", "BOB") +
      Transfer('d', "c.zip", "Alice", "920202 0202") + Transfer('u', "D.ZIP", "CAROL") +
      Transfer('X', "E.ZIP", "DAVE") + Transfer('D', "F.ZIP", "DAVE ") + Transfer('U', "G.ZIP", "ALICE") +
      Transfer('u', "h.zip", "bob"));
  // ASSERT, so that a wrong count ends the test before users[4] is indexed. "DAVE" and "DAVE "
  // make the fourth and fifth records.
  ASSERT_EQ(users.size(), 5u);
  EXPECT_EQ(users[0].userName, "ALICE");
  EXPECT_EQ(users[0].uploads, 2);
  EXPECT_EQ(users[0].downloads, 1);
  EXPECT_EQ(users[0].kind, 'U') << "the latest line's fields";
  EXPECT_EQ(users[0].fileName, "G.ZIP       ");
  EXPECT_EQ(users[0].date, "920314");
  EXPECT_EQ(users[0].time, "0905");
  EXPECT_EQ(users[0].calls, 0);
  EXPECT_EQ(users[1].userName, "BOB");
  EXPECT_EQ(users[1].downloads, 1);
  EXPECT_EQ(users[1].kind, 'U') << "a latest line in lower case is stored upper-cased";
  EXPECT_EQ(users[1].fileName, "H.ZIP       ");
  EXPECT_EQ(users[2].uploads, 1) << "a lower-case u counts";
  EXPECT_EQ(users[3].userName, "DAVE");
  EXPECT_EQ(users[3].uploads + users[3].downloads, 0) << "another type gives a record without counts";
  EXPECT_EQ(users[4].userName, "DAVE ") << "trailing blanks make another user";
  // Over all users: BOB's B.ZIP, Alice's c.zip and F.ZIP of "DAVE " are the three downloads; the X
  // line adds to neither total.
  EXPECT_EQ(state_.downloads, 3);
  EXPECT_EQ(state_.uploads, 4);
}

TEST_F(TallyPass, SkippedLinesLeaveEmptyScratchFiles) {
  // Two records' worth of old bytes: if the pass did not empty the file, users would hold two
  // entries.
  WriteFile(dir_.File("KW_UP.TMP"), std::string(128, 'x'));  // an earlier run's leftovers
  // 29 columns, so adding "S" gives 30 characters, one short of the 31 a line needs.
  std::string sysop = "920314 0905 U   A.ZIP        ";
  std::vector<UserTally> users =
      UserPass("\r\n" + sysop + "S\r\n" + sysop + "SYSOP\r\n" + sysop + "sysop\r\nshort line\r\n");
  EXPECT_TRUE(users.empty());
  EXPECT_TRUE(PathExists(dir_.File("KW_UP.TMP")));
  EXPECT_EQ(state_.uploads, 0);
}

TEST_F(TallyPass, NamesAtTheLengthLimits) {
  std::string head = "920314 0905 D   A.ZIP        ";  // 29 columns
  // The 30 z's pass the 25-character limit of a user name, so the last five are cut.
  std::vector<UserTally> users =
      UserPass(head + "AB\r\n" + head + "SYSOP2\r\n" + head + std::string(30, 'z') + "\r\n");
  ASSERT_EQ(users.size(), 3u);
  EXPECT_EQ(users[0].userName, "AB") << "a line of 31 characters";
  EXPECT_EQ(users[1].userName, "SYSOP2");
  EXPECT_EQ(users[2].userName, std::string_view(std::string(25, 'Z')));
}

TEST_F(TallyPass, FilesCountDownloadsOnly) {
  std::vector<FileTally> files = FilePass(
      Transfer('D', "b.zip", "ANN", "920101 0100") + Transfer('D', "A.ZIP", "BOB") + Transfer('U', "C.ZIP", "ANN") +
      Transfer('D', "B.ZIP", "SYSOP") + Transfer('d', "B.ZIP", "sysopx", "920303 0303") +
      Transfer('X', "D.ZIP", "ANN") + Transfer('D', "B.ZI", "ANN"));
  // The upload of C.ZIP and the X line for D.ZIP create no record at all, not even one with a zero
  // count.
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files[0].fileName, "B.ZIP       ");
  // ANN's b.zip and sysopx's B.ZIP make the two; SYSOP's line between them changes neither the
  // count nor the stored fields.
  EXPECT_EQ(files[0].downloads, 2) << "letter case folded, the sysop left out, SYSOPX counted";
  EXPECT_EQ(files[0].userName, "SYSOPX") << "the latest counted line's fields";
  EXPECT_EQ(files[0].date, "920303");
  EXPECT_EQ(files[1].fileName, "A.ZIP       ");
  EXPECT_EQ(files[1].downloads, 1);
  EXPECT_EQ(files[2].fileName, "B.ZI        ") << "the 12 columns are the key";
}

TEST_F(TallyPass, NoCountedDownloadsLeaveAnEmptyFileScratch) {
  // One old record's worth of bytes, which has to be gone although the pass has no record to write
  // over it.
  WriteFile(dir_.File("KW_STAT.TMP"), std::string(64, 'x'));
  EXPECT_TRUE(FilePass(Transfer('U', "A.ZIP", "ANN") + Transfer('D', "A.ZIP", "SYSOP")).empty());
  EXPECT_TRUE(PathExists(dir_.File("KW_STAT.TMP")));
}

}  // namespace
