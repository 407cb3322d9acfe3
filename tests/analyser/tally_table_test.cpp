// TallyTable: records found by their key field through the growth of the
// slots, keys alike but for their length or trailing bytes kept apart, the
// records written out in the order of their first appearance (to every file
// whose writes succeed), a hash whose
// collisions depend on a seed, and a batch that counts in the log's order.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "analyser/tally_records.h"
#include "analyser/tally_table.h"
#include "tests/analyser/records_fixture.h"
#include "tests/support/test_support.h"

namespace {

using namespace records_fixture;

// A transfer line of the user, downloading the file.
std::string Line(const std::string& user, const std::string& file = "A.ZIP", char kind = 'D') {
  std::string file12 = file;
  file12.resize(12, ' ');
  return "920314 0905 " + std::string(1, kind) + "   " + file12 + " " + user;
}

TransferFields Fields(const std::string& text) {
  TransferFields fields;
  EXPECT_TRUE(TakeTransferFields(text, &fields)) << text;
  return fields;
}

// Counts a line as the user tally does: downloads only here.
template <typename Key>
RecordBytes* Count(TallyTable<Key>* table, const std::string& text) {
  TransferFields fields = Fields(text);
  RecordBytes* record = table->Upsert(fields, table->Hash(fields));
  if (record != nullptr) CountOneInRecord(record, kDownloadsOffset);
  return record;
}

TEST(TallyTable, FindsEveryKeyAndWritesTheRecordsInOrder) {
  std::vector<std::string> names = {"AB", "ABC", "AB ", "AB  ", std::string("AB\0", 3), "12345678", "123456789",
                                    std::string(25, 'Z'), "AB\x9B", "\x91\x86"};
  for (int k = 0; k < 5000; ++k) names.push_back("USER " + std::to_string(k));

  UserTallyTable table;
  for (size_t k = 0; k < names.size(); ++k) {
    ASSERT_EQ(table.Find(Fields(Line(names[k]))), nullptr) << k;
    for (size_t times = 0; times <= k % 3; ++times) ASSERT_NE(Count(&table, Line(names[k], "F" + std::to_string(times))), nullptr);
  }
  ASSERT_TRUE(table.ok());
  ASSERT_EQ(table.size(), static_cast<int32_t>(names.size()));
  for (size_t k = 0; k < names.size(); ++k) {
    const RecordBytes* record = table.Find(Fields(Line(names[k])));
    ASSERT_NE(record, nullptr) << k;
    EXPECT_EQ(RecordCounter(*record, kDownloadsOffset), static_cast<int32_t>(k % 3 + 1)) << k;
  }
  EXPECT_EQ(table.Find(Fields(Line("USER 5000"))), nullptr);
  EXPECT_NE(table.Find(Fields(Line("user 17"))), nullptr) << "the line is upper-cased";

  TempDir dir;
  DosFile file;
  ASSERT_TRUE(file.Create(dir.File("KW_UP.TMP")));
  DosFile failing;  // never opened: its first operation fails
  DosFile* files[] = {&failing, &file};
  EXPECT_FALSE(table.WriteTo(files)) << "the failed file is reported, and the other gets every record";
  ASSERT_TRUE(file.Close());
  std::string bytes = ReadFile(dir.File("KW_UP.TMP"));
  ASSERT_EQ(bytes.size(), names.size() * kRecordSize);
  for (size_t k = 0; k < names.size(); ++k) {
    // The latest line's fields, the count of all, the calls zero.
    UserTally expected = DecodeUserTally(Fields(Line(names[k], "F" + std::to_string(k % 3))).Record());
    expected.downloads = static_cast<int32_t>(k % 3 + 1);
    RecordBytes want = EncodeUserTally(expected);
    ASSERT_EQ(bytes.substr(k * kRecordSize, kRecordSize), std::string(want.begin(), want.end())) << k;
  }
  int32_t place = 0;
  table.ForEach([&](const RecordBytes& record) {
    EXPECT_EQ(std::string(record.begin(), record.end()), bytes.substr(static_cast<size_t>(place++) * kRecordSize, kRecordSize));
  });
  EXPECT_EQ(place, table.size());

  table.Clear();
  EXPECT_EQ(table.size(), 0);
  EXPECT_EQ(table.Find(Fields(Line("AB"))), nullptr);
}

// A table grown from its first slots to slots of many megabytes, whose
// records are moved in place at each doubling: every key is found with its
// count, the records keep their order, and record numbers and the file
// records at their places are as counted.
TEST(TallyTable, KeepsEveryRecordAndItsOrderThroughManyDoublings) {
  constexpr int kKeys = 120000;
  FileTallyTable files;
  auto name = [](int k) { return "F" + std::to_string(k * 7919 % 1000003); };
  for (int k = 0; k < kKeys; ++k) {
    for (int times = 0; times <= k % 2; ++times) ASSERT_NE(Count(&files, Line("ANN", name(k))), nullptr) << k;
  }
  ASSERT_TRUE(files.ok());
  ASSERT_EQ(files.size(), kKeys);
  for (int k = 0; k < kKeys; ++k) {
    const RecordBytes* record = files.Find(Fields(Line("BOB", name(k))));
    ASSERT_NE(record, nullptr) << k;
    ASSERT_EQ(RecordCounter(*record, kDownloadsOffset), k % 2 + 1) << k;
  }
  int place = 0;
  files.ForEach([&](const RecordBytes& record) {
    FileTally tally = DecodeFileTally(record);
    std::string file = name(place);
    file.resize(12, ' ');
    ASSERT_EQ(tally.fileName, std::string_view(file)) << place;
    ASSERT_EQ(tally.downloads, place % 2 + 1) << place;
    ASSERT_EQ(RecordCounter(record, kCallsOffset), 0) << "the reserved bytes are written as zeros";
    ++place;
  });
  EXPECT_EQ(place, kKeys);
  EXPECT_EQ(files.Counters(kDownloadsOffset)[kKeys - 1], (kKeys - 1) % 2 + 1);
  std::string file77 = name(77);
  file77.resize(12, ' ');
  EXPECT_EQ(DecodeFileTally(files.Record(77)).fileName, std::string_view(file77));
}

// The file table's key is the twelve columns of the file name: the user
// and the rest of the line are not part of it.
TEST(TallyTable, FilesAreKeyedByTheirTwelveColumns) {
  FileTallyTable files;
  Count(&files, Line("ANN", "b.zip"));
  Count(&files, Line("BOB", "A.ZIP"));
  Count(&files, Line("CARL", "B.ZIP"));
  Count(&files, Line("DORA", "B.ZI"));
  ASSERT_EQ(files.size(), 3);
  std::vector<FileTally> got;
  files.ForEach([&](const RecordBytes& record) { got.push_back(DecodeFileTally(record)); });
  EXPECT_EQ(got[0].fileName, "B.ZIP       ");
  EXPECT_EQ(got[0].downloads, 2);
  EXPECT_EQ(got[0].userName, "CARL");
  EXPECT_EQ(got[1].fileName, "A.ZIP       ");
  EXPECT_EQ(got[2].fileName, "B.ZI        ");
}

// Names made to share the low bits of their hash under one seed, as a log's
// writer could make them against a hash with no seed: under that seed every
// insert walks the whole run of the earlier ones, under any other seed a
// lookup looks at a slot or two, as for plain names. The work per line is
// counted in slots looked at, not timed.
TEST(TallyTable, NamesCraftedToCollideUnderOneSeedCostNoMoreUnderAnother) {
  constexpr uint64_t kCraftedSeed = 0x1234567890ABCDEFull;
  constexpr int kNames = 1500;
  constexpr uint64_t kLowBits = 0x3FF;
  UserTallyTable crafted(kCraftedSeed);
  std::vector<std::string> names;
  for (int n = 0; static_cast<int>(names.size()) < kNames; ++n) {
    std::string line = Line("U" + std::to_string(n));
    if ((crafted.Hash(Fields(line)) & kLowBits) == 0) names.push_back(line);
  }
  std::vector<std::string> plain;
  for (int n = 0; n < kNames; ++n) plain.push_back(Line("U" + std::to_string(n)));

  // Slots looked at per line when each name is counted twice.
  auto probesPerLine = [](UserTallyTable* table, const std::vector<std::string>& lines) {
    for (int round = 0; round < 2; ++round) {
      for (const std::string& line : lines) EXPECT_NE(Count(table, line), nullptr);
    }
    EXPECT_EQ(table->size(), static_cast<int32_t>(lines.size()));
    return static_cast<double>(table->probes()) / static_cast<double>(2 * lines.size());
  };
  EXPECT_GT(probesPerLine(&crafted, names), 50.0) << "the names collide under the seed they were made for";
  for (uint64_t seed : {uint64_t{1}, kCraftedSeed ^ 1, RandomTallySeed()}) {
    UserTallyTable other(seed);
    UserTallyTable reference(seed);
    double attacked = probesPerLine(&other, names);
    double usual = probesPerLine(&reference, plain);
    EXPECT_LT(attacked, 4.0) << "seed " << seed;
    EXPECT_LT(attacked, 1.5 * usual) << "seed " << seed;
  }
}

// A batch counts its lines in log order: keys first seen inside a batch,
// again later in the same batch and across the batches' borders.
void CountDownload(const TransferFields& fields, uint64_t hash, UserTallyTable* tally) {
  RecordBytes* record = tally->Upsert(fields, hash);
  if (record != nullptr) CountOneInRecord(record, kDownloadsOffset);
}

TEST(TallyBatch, CountsEveryLineInTheOrderOfTheLog) {
  UserTallyTable table;
  TallyBatch<UserKey, CountDownload> batch(&table);
  std::vector<std::string> names;
  for (int line = 0; line < 100; ++line) names.push_back("user" + std::to_string(line % 7 == 0 ? line : line % 3));
  for (size_t line = 0; line < names.size(); ++line) {
    batch.Add(Fields(Line(names[line], "F" + std::to_string(line))));
  }
  batch.Run();

  // Records in the order of each name's first line, each with its lines
  // and the fields of its last.
  std::vector<std::string> order;
  for (const std::string& name : names) {
    if (std::find(order.begin(), order.end(), name) == order.end()) order.push_back(name);
  }
  ASSERT_EQ(table.size(), static_cast<int32_t>(order.size()));
  size_t place = 0;
  table.ForEach([&](const RecordBytes& record) {
    const std::string& name = order[place++];
    UserTally tally = DecodeUserTally(record);
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    EXPECT_EQ(tally.userName, upper);
    EXPECT_EQ(tally.downloads, std::count(names.begin(), names.end(), name)) << name;
    size_t last = static_cast<size_t>(std::find(names.rbegin(), names.rend(), name) - names.rbegin());
    std::string file = "F" + std::to_string(names.size() - 1 - last);
    file.resize(12, ' ');
    EXPECT_EQ(tally.fileName, std::string_view(file)) << name;
  });
}

}  // namespace
