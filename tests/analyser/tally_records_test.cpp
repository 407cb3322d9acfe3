// The scratch files' 64-byte records: fields at their offsets, counters
// little-endian, and every byte not written by a field zero.
#include <gtest/gtest.h>

#include "analyser/support_routines.h"
#include "analyser/tally_records.h"
#include "tests/analyser/records_fixture.h"

namespace {

using namespace records_fixture;

std::string Bytes(const RecordBytes& r, int from, int count) {
  return std::string(reinterpret_cast<const char*>(r.data()) + from, static_cast<size_t>(count));
}

TEST(TallyRecords, UserTallyFieldsStandAtTheirOffsetsWithZeroTails) {
  UserTally t;
  t.date = "920314";
  t.time = "0905";
  t.kind = 'D';
  t.fileName = "GAMES.ZIP   ";
  t.userName = "BO";
  t.uploads = 0x01020304;
  t.downloads = -2;
  t.calls = 7;
  RecordBytes r = EncodeUserTally(t);
  EXPECT_EQ(Bytes(r, 0, 7), std::string("\x06" "920314", 7));
  EXPECT_EQ(Bytes(r, 7, 5), std::string("\x04" "0905", 5));
  EXPECT_EQ(r[12], 'D');
  EXPECT_EQ(Bytes(r, 13, 13), std::string("\x0C" "GAMES.ZIP   ", 13));
  EXPECT_EQ(Bytes(r, 26, 26), std::string("\x02" "BO", 3) + std::string(23, '\0'));
  EXPECT_EQ(Bytes(r, 52, 4), std::string("\x04\x03\x02\x01", 4));
  EXPECT_EQ(Bytes(r, 56, 4), std::string("\xFE\xFF\xFF\xFF", 4));
  EXPECT_EQ(Bytes(r, 60, 4), std::string("\x07\0\0\0", 4));

  UserTally back = DecodeUserTally(r);
  EXPECT_EQ(back.userName, "BO");
  EXPECT_EQ(back.fileName, "GAMES.ZIP   ");
  EXPECT_EQ(back.kind, 'D');
  EXPECT_EQ(back.uploads, 0x01020304);
  EXPECT_EQ(back.downloads, -2);
  EXPECT_EQ(back.calls, 7);
}

TEST(TallyRecords, FileTallySharesTheHeadAndZeroesItsReservedBytes) {
  FileTally f;
  f.date = "920314";
  f.time = "0905";
  f.kind = 'D';
  f.fileName = "UTILS999.ARJ";
  f.userName = "ALICE";
  f.downloads = 3;
  UserTally u;
  u.date = f.date;
  u.time = f.time;
  u.kind = f.kind;
  u.fileName = f.fileName;
  u.userName = f.userName;
  u.downloads = 3;
  RecordBytes file = EncodeFileTally(f);
  EXPECT_EQ(file, EncodeUserTally(u)) << "same bytes where the user's counters are zero";
  EXPECT_EQ(Bytes(file, 52, 4), std::string(4, '\0'));
  EXPECT_EQ(Bytes(file, 60, 4), std::string(4, '\0'));
  EXPECT_EQ(DecodeFileTally(file).downloads, 3);
  EXPECT_EQ(DecodeFileTally(file).fileName, "UTILS999.ARJ");
}

// A count stops at 2^31 - 1 instead of wrapping to a negative number that
// would drop the user or file out of the lists; the record keeps its four
// bytes. The same for a count in memory and for the sum of two counts.
TEST(Counters, StopAtTheLargestCountInsteadOfWrapping) {
  struct Case { int32_t before, after; } cases[] = {
      {0, 1}, {41, 42}, {0xFFFF, 0x10000}, {INT32_MAX - 1, INT32_MAX}, {INT32_MAX, INT32_MAX},
  };
  for (const Case& c : cases) {
    for (int offset : {kUploadsOffset, kDownloadsOffset}) {
      UserTally tally;
      tally.userName = "BO";
      (offset == kUploadsOffset ? tally.uploads : tally.downloads) = c.before;
      RecordBytes record = EncodeUserTally(tally);
      CountOneInRecord(&record, offset);
      EXPECT_EQ(RecordCounter(record, offset), c.after) << c.before << " at " << offset;
      EXPECT_EQ(DecodeUserTally(record).userName, "BO") << "the count's bytes only";
    }
    int32_t counter = c.before;
    CountOne(&counter);
    EXPECT_EQ(counter, c.after) << c.before;
  }
  EXPECT_EQ(AddCounts(INT32_MAX - 5, 5), INT32_MAX);
  EXPECT_EQ(AddCounts(INT32_MAX - 5, 6), INT32_MAX);
  EXPECT_EQ(AddCounts(INT32_MAX, INT32_MAX), INT32_MAX);
  EXPECT_EQ(AddCounts(1000, 2000), 3000);
}

}  // namespace
