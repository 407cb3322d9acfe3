// The exchange sort: its order with ties, and its places after the first
// passes against the plain model of the sort the reports make.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "analyser/exchange_sort.h"
#include "analyser/tally_records.h"
#include "tests/support/reference_model.h"

namespace {

RecordBytes Record(const std::string& name, int32_t downloads) {
  UserTally t;
  t.userName = ShortString<25>::Cut(name);
  t.downloads = downloads;
  return EncodeUserTally(t);
}

std::string Names(const std::vector<RecordBytes>& records) {
  std::string names;
  for (const RecordBytes& r : records) names += DecodeUserTally(r).userName.str();
  return names;
}

// The record names in the order the plain model of the sort leaves them
// after its first passes.
std::vector<std::string> ModelOrder(const std::vector<RecordBytes>& records, size_t passes) {
  std::vector<reference_model::Tally> tallies;
  for (const RecordBytes& r : records) {
    tallies.push_back({DecodeUserTally(r).userName.str(), 0, RecordCounter(r, kDownloadsOffset), 0});
  }
  reference_model::ExchangeSort(&tallies, [](const reference_model::Tally& t) { return t.downloads; }, passes);
  std::vector<std::string> names;
  for (const reference_model::Tally& t : tallies) names.push_back(t.key);
  return names;
}

TEST(ExchangeSort, TiesFollowTheExchangeScheme) {
  struct Case { std::vector<RecordBytes> in; std::string out; } cases[] = {
      {{Record("A", 1), Record("B", 1), Record("C", 2)}, "CBA"},
      {{Record("A", 1), Record("B", 2), Record("C", 1)}, "BAC"},
      {{Record("A", -5), Record("B", 0), Record("C", 2147483647)}, "CBA"},  // signed comparison
      {{Record("A", 3)}, "A"},
      {{}, ""},
  };
  for (Case& c : cases) {
    ExchangeSortPlaces(c.in, kDownloadsOffset, static_cast<int32_t>(c.in.size()));
    EXPECT_EQ(Names(c.in), c.out);
  }
}

class CountingObserver : public ExchangeSortObserver {
 public:
  void Comparing(int32_t i, const RecordBytes& a, int32_t j, const RecordBytes&) override {
    log += std::to_string(i) + std::to_string(j) + DecodeUserTally(a).userName.str() + " ";
  }
  void Exchanged() override { log += "x "; }
  std::string log;
};

// The first passes fix the first places of the full sort, and the sort on
// the keys alone names the same records for them.
TEST(ExchangeSort, FirstPlacesMatchThePlainSort) {
  std::mt19937 random(1994);
  for (int round = 0; round < 400; ++round) {
    int n = std::uniform_int_distribution<int>(0, 60)(random);
    int distinctKeys = std::uniform_int_distribution<int>(1, 6)(random);  // many ties
    std::vector<RecordBytes> records;
    for (int k = 0; k < n; ++k) {
      int32_t key = std::uniform_int_distribution<int32_t>(-1, distinctKeys)(random);
      records.push_back(Record("U" + std::to_string(k), key));
    }
    std::vector<std::string> expected = ModelOrder(records, SIZE_MAX);

    int32_t places = std::uniform_int_distribution<int32_t>(0, 20)(random);
    std::vector<int32_t> first = ExchangeSortedFirstPlaces(records, kDownloadsOffset, places);
    ASSERT_EQ(first.size(), static_cast<size_t>(std::min(places, n)));
    for (size_t p = 0; p < first.size(); ++p) {
      ASSERT_EQ(DecodeUserTally(records[static_cast<size_t>(first[p])]).userName, expected[p])
          << "round " << round << " place " << p;
    }
    // The sort over the keys alone leaves the whole file as the sort of the
    // records themselves (the traced one) leaves it, and as the model does,
    // the places it has not fixed yet included.
    std::vector<std::string> partly = ModelOrder(records, static_cast<size_t>(places));
    std::vector<RecordBytes> traced = records;
    CountingObserver observer;
    ExchangeSortPlaces(traced, kDownloadsOffset, places, &observer);
    ExchangeSortPlaces(records, kDownloadsOffset, places);
    ASSERT_EQ(records, traced) << "round " << round;
    for (size_t p = 0; p < records.size(); ++p) {
      ASSERT_EQ(DecodeUserTally(records[p]).userName, partly[p]) << "round " << round << " place " << p;
    }
  }
}

TEST(ExchangeSort, ObserverSeesEveryComparisonWithTheCurrentA) {
  std::vector<RecordBytes> records = {Record("A", 1), Record("B", 2), Record("C", 3)};
  CountingObserver observer;
  ExchangeSortPlaces(records, kDownloadsOffset, 3, &observer);
  EXPECT_EQ(observer.log, "01A x 02B x 12A x ");
  EXPECT_EQ(Names(records), "CBA");
}

}  // namespace
