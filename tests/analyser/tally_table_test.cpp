// TallyTable: records found by their key field through growth of the index,
// keys alike but for their length or trailing bytes kept apart, and the
// records written out in the order of their first appearance.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "analyser/tally_records.h"
#include "analyser/tally_table.h"
#include "tests/support/test_support.h"

namespace {

RecordBytes UserRecord(const std::string& name, int32_t downloads) {
  UserTally tally;
  tally.userName = ShortString<25>::Cut(name);
  tally.downloads = downloads;
  return EncodeUserTally(tally);
}

TEST(TallyTable, FindsEveryKeyAndWritesTheRecordsInOrder) {
  std::vector<std::string> keys = {"", "A", "AB", std::string("AB\0", 3), "AB ", "12345678", "123456789",
                                   std::string(25, 'Z')};
  for (int k = 0; k < 5000; ++k) keys.push_back("USER " + std::to_string(k));

  TallyTable table(kUserNameOffset);
  for (size_t k = 0; k < keys.size(); ++k) {
    ASSERT_EQ(table.Find(keys[k]), nullptr) << k;
    table.Append(UserRecord(keys[k], static_cast<int32_t>(k)));
  }
  ASSERT_EQ(table.size(), static_cast<int32_t>(keys.size()));
  for (size_t k = 0; k < keys.size(); ++k) {
    RecordBytes* record = table.Find(keys[k]);
    ASSERT_NE(record, nullptr) << k;
    EXPECT_EQ(RecordCounter(*record, kDownloadsOffset), static_cast<int32_t>(k)) << k;
  }
  EXPECT_EQ(table.Find("USER 5000"), nullptr);
  EXPECT_EQ(table.Find("ab"), nullptr) << "keys are compared byte for byte";

  TempDir dir;
  RecordFile file;
  ASSERT_TRUE(file.Create(dir.File("KW_UP.TMP")));
  ASSERT_TRUE(table.WriteTo(&file));
  ASSERT_TRUE(file.Close());
  std::string bytes = ReadFile(dir.File("KW_UP.TMP"));
  ASSERT_EQ(bytes.size(), keys.size() * kRecordSize);
  for (size_t k = 0; k < keys.size(); k += 997) {
    RecordBytes expected = UserRecord(keys[k], static_cast<int32_t>(k));
    EXPECT_EQ(bytes.substr(k * kRecordSize, kRecordSize), std::string(expected.begin(), expected.end())) << k;
  }
}

// A batch counts its lines in log order: keys first seen inside a batch,
// again later in the same batch and across the batches' borders.
TEST(TallyBatch, CountsEveryLineInTheOrderOfTheLog) {
  TallyTable table(kUserNameOffset);
  TallyBatch batch(&table, [](const TransferFields& fields, uint32_t hash, TallyTable* tally) {
    RecordBytes* record = tally->Find(fields.userName(), hash);
    if (record == nullptr) record = tally->Append(fields.head);
    CountOneInRecord(record, kDownloadsOffset);
  });
  std::vector<std::string> names;
  for (int line = 0; line < 100; ++line) names.push_back("user" + std::to_string(line % 7 == 0 ? line : line % 3));
  for (const std::string& name : names) {
    std::string text = "920314 0905 D   A.ZIP        " + name;
    ASSERT_TRUE(TakeTransferFields(text, batch.Fields()));
    batch.Add();
  }
  batch.Run();

  // Records in the order of each name's first line, each with its lines.
  std::vector<std::string> order;
  for (const std::string& name : names) {
    if (std::find(order.begin(), order.end(), name) == order.end()) order.push_back(name);
  }
  ASSERT_EQ(table.size(), static_cast<int32_t>(order.size()));
  int32_t place = 0;
  table.ForEach([&](RecordBytes* record) {
    const std::string& name = order[static_cast<size_t>(place++)];
    UserTally tally = DecodeUserTally(*record);
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    EXPECT_EQ(tally.userName, upper);
    EXPECT_EQ(tally.downloads, std::count(names.begin(), names.end(), name)) << name;
  });
}

// Names made to share the low bits of their hash under one seed, as a log's
// writer could make them against a hash with no seed: under that seed every
// insert walks the whole run of the earlier ones, under any other seed a
// lookup looks at a slot or two, as for plain names. The work per line is
// counted in slots looked at, not timed.
TEST(TallyTable, NamesCraftedToCollideUnderOneSeedCostNoMoreUnderAnother) {
  constexpr uint64_t kCraftedSeed = 0x1234567890ABCDEFull;
  constexpr int kNames = 1500;
  constexpr uint32_t kLowBits = 0x3FF;
  TallyTable crafted(kUserNameOffset, kCraftedSeed);
  std::vector<std::string> names;
  for (int n = 0; static_cast<int>(names.size()) < kNames; ++n) {
    std::string name = "U" + std::to_string(n);
    if ((crafted.Hash(name) & kLowBits) == 0) names.push_back(name);
  }
  std::vector<std::string> plain;
  for (int n = 0; n < kNames; ++n) plain.push_back("U" + std::to_string(n));

  // Slots looked at per name when each is looked up and added, then looked up again.
  auto probesPerName = [](TallyTable* table, const std::vector<std::string>& keys) {
    for (size_t k = 0; k < keys.size(); ++k) {
      if (table->Find(keys[k]) == nullptr) table->Append(UserRecord(keys[k], static_cast<int32_t>(k)));
    }
    for (size_t k = 0; k < keys.size(); ++k) {
      RecordBytes* record = table->Find(keys[k]);
      EXPECT_TRUE(record != nullptr && RecordCounter(*record, kDownloadsOffset) == static_cast<int32_t>(k)) << k;
    }
    return static_cast<double>(table->probes()) / static_cast<double>(2 * keys.size());
  };
  EXPECT_GT(probesPerName(&crafted, names), 50.0) << "the names collide under the seed they were made for";
  for (uint64_t seed : {uint64_t{1}, kCraftedSeed ^ 1, TallyTable::RandomSeed()}) {
    TallyTable other(kUserNameOffset, seed);
    TallyTable reference(kUserNameOffset, seed);
    double attacked = probesPerName(&other, names);
    double usual = probesPerName(&reference, plain);
    EXPECT_LT(attacked, 1.5 * usual) << "seed " << seed;
  }
}

}  // namespace
