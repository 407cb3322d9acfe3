// RecordFile: 64-byte records held in memory and written back on Close.
#include "platform/record_file.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/support/test_support.h"

namespace {

RecordBytes Record(char fill) {
  RecordBytes r;
  r.fill(static_cast<uint8_t>(fill));
  return r;
}

// One whole record per letter, so "ab" stands for 128 bytes, and a file's contents can be compared
// as a short word.
std::string RecordText(const std::string& fills) {
  std::string text;
  for (char c : fills) text += std::string(kRecordSize, c);
  return text;
}

int32_t SizeOf(RecordFile& file) {
  // No valid count, so a Size that succeeds without setting its result is noticed by the caller's
  // comparison. PositionOf does the same.
  int32_t records = -1;
  EXPECT_TRUE(file.Size(&records));
  return records;
}

int32_t PositionOf(RecordFile& file) {
  int32_t record = -1;
  EXPECT_TRUE(file.Position(&record));
  return record;
}

}  // namespace

TEST(RecordFile, CreateAppendSeekReadWrite) {
  TempDir dir;
  std::string path = dir.File("KW_UP.TMP");
  // Four old records, which Create must drop: the size below is 0 and not 4.
  WriteFile(path, RecordText("zzzz"));
  RecordFile file;
  ASSERT_TRUE(file.Create(path));
  EXPECT_EQ(SizeOf(file), 0);
  EXPECT_TRUE(file.AtEnd());
  RecordBytes r;
  // Reading at the end fails, unlike DosFile, where it succeeds with no bytes.
  EXPECT_FALSE(file.Read(&r));

  for (char c : {'a', 'b', 'c'}) ASSERT_TRUE(file.Write(Record(c)));
  EXPECT_EQ(SizeOf(file), 3);
  EXPECT_EQ(PositionOf(file), 3);
  EXPECT_TRUE(file.AtEnd());

  ASSERT_TRUE(file.Seek(1));
  EXPECT_FALSE(file.AtEnd());
  ASSERT_TRUE(file.Read(&r));
  EXPECT_EQ(r, Record('b'));
  EXPECT_EQ(PositionOf(file), 2);
  // Reads and writes share one position. Reading record 1 moved it to 2, so this write lands on
  // the third record and the size stays 3.
  ASSERT_TRUE(file.Write(Record('C')));  // overwrites the third
  EXPECT_TRUE(file.AtEnd());
  EXPECT_FALSE(file.Read(&r));

  EXPECT_TRUE(file.Seek(3));  // the append position
  EXPECT_FALSE(file.Seek(4));
  EXPECT_FALSE(file.Seek(-1));
  // The two refused seeks left the position at 3, so the next write appends.
  EXPECT_EQ(PositionOf(file), 3);
  ASSERT_TRUE(file.Write(Record('d')));
  EXPECT_EQ(SizeOf(file), 4);
  ASSERT_TRUE(file.Seek(0));
  ASSERT_TRUE(file.Read(&r));
  EXPECT_EQ(r, Record('a'));
  EXPECT_TRUE(file.Close());
  EXPECT_FALSE(file.is_open());
  EXPECT_EQ(ReadFile(path), RecordText("abCd"));
}

TEST(RecordFile, ReopenSeesAndChangesRecords) {
  TempDir dir;
  std::string path = dir.File("KW_STAT.TMP");
  // Five records of 64 bytes and 7 bytes more, 327 in all.
  WriteFile(path, RecordText("abcde") + "partial");
  RecordFile file;
  ASSERT_TRUE(file.Open(path));
  EXPECT_EQ(SizeOf(file), 5);  // the partial record does not count
  EXPECT_EQ(PositionOf(file), 0);
  RecordBytes r;
  ASSERT_TRUE(file.Seek(4));
  ASSERT_TRUE(file.Read(&r));
  EXPECT_EQ(r, Record('e'));
  ASSERT_TRUE(file.Seek(2));
  ASSERT_TRUE(file.Write(Record('X')));
  EXPECT_TRUE(file.Close());
  // Changes within the whole records leave the odd bytes at the end alone.
  EXPECT_EQ(ReadFile(path), RecordText("abXde") + "partial");

  // An appended record takes the place of the partial one.
  ASSERT_TRUE(file.Open(path));
  // Record 5 starts at byte 320, just where the partial one stands; after the write the file is
  // 384 bytes long, with nothing left over.
  ASSERT_TRUE(file.Seek(5));
  ASSERT_TRUE(file.Write(Record('f')));
  EXPECT_TRUE(file.Close());
  EXPECT_EQ(ReadFile(path), RecordText("abXdef"));

  // Opening again while open keeps the changes made so far.
  ASSERT_TRUE(file.Open(path));
  ASSERT_TRUE(file.Write(Record('A')));
  // The write above may still be only in memory, so opening again must not simply drop it and load
  // the file anew.
  ASSERT_TRUE(file.Open(path));
  EXPECT_TRUE(file.Close());
  EXPECT_EQ(ReadFile(path), RecordText("AbXdef"));

  // Closing an unchanged file leaves it as it was.
  ASSERT_TRUE(file.Open(path));
  EXPECT_TRUE(file.Close());
  EXPECT_EQ(ReadFile(path), RecordText("AbXdef"));
}

TEST(RecordFile, LargeFileRoundTrip) {
  TempDir dir;
  std::string path = dir.File("KW_DN.TMP");
  const int kRecords = 50000;
  RecordFile file;
  ASSERT_TRUE(file.Create(path));
  for (int i = 0; i < kRecords; ++i) {
    // Zeroed first, since the number fills only the first bytes of the record.
    RecordBytes r{};
    std::memcpy(r.data(), &i, sizeof i);
    ASSERT_TRUE(file.Write(r));
  }
  ASSERT_TRUE(file.Close());
  ASSERT_TRUE(file.Open(path));
  ASSERT_EQ(SizeOf(file), kRecords);
  for (int i = 0; i < kRecords; ++i) {
    RecordBytes r;
    ASSERT_TRUE(file.Read(&r));
    int stored;
    std::memcpy(&stored, r.data(), sizeof stored);
    // Each record carries its own index, so one that is lost, doubled or out of order shows at the
    // first wrong place.
    ASSERT_EQ(stored, i);
  }
  EXPECT_TRUE(file.AtEnd());
  EXPECT_TRUE(file.Close());
}

TEST(RecordFile, FailuresAreReported) {
  TempDir dir;
  std::string path = dir.File("KW_UP.TMP");
  WriteFile(path, RecordText("a"));
  SetReadOnly(path, true);
  RecordFile file;
  EXPECT_FALSE(file.Open(path));
  EXPECT_FALSE(file.Create(path));
  EXPECT_FALSE(file.Open(dir.File("MISSING.TMP")));
  // A failed Open or Create leaves the object closed, and the calls below then fail instead of
  // working on an empty file.
  EXPECT_FALSE(file.is_open());
  int32_t n;
  RecordBytes r{};
  EXPECT_FALSE(file.Size(&n));
  EXPECT_FALSE(file.Seek(0));
  EXPECT_FALSE(file.Write(r));
  EXPECT_FALSE(file.Close());
  EXPECT_EQ(ReadFile(path), RecordText("a"));

  // With a limit of 0 bytes an empty file can still be created, and Write succeeds because the
  // record goes to memory first. The limit is met only at the write-back, so a caller must check
  // Close to know that the records reached the disk.
  RunResult full = RunWithFileSizeLimit(0, [&] {
    RecordFile limited;
    return limited.Create(dir.File("FULL.TMP")) && limited.Write(r) && !limited.Close();
  });
  EXPECT_EQ(full.exitCode, 0) << "the write-back fails, and Close says so";
}
