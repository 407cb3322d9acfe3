// The exchange sort: its order with ties, its places after the first passes
// against the plain model of the sort the reports make, the traced sort
// against the untraced one, and the range of places a sort moved.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "analyser/exchange_sort.h"
#include "tests/support/reference_model.h"

namespace {

// The records' names, one letter or number each, in the sorted order.
std::string Names(const SortedPlaces& sorted, const std::vector<std::string>& names) {
  std::string text;
  for (int32_t r : sorted.records) text += names[static_cast<size_t>(r)];
  return text;
}

TEST(ExchangeSort, TiesFollowTheExchangeScheme) {
  struct Case {
    std::vector<int32_t> keys;
    std::string out;
  } cases[] = {
      {{1, 1, 2}, "CBA"},
      {{1, 2, 1}, "BAC"},
      {{-5, 0, 2147483647}, "CBA"},  // signed comparison
      {{3}, "A"},
      {{}, ""},
  };
  for (const Case& c : cases) {
    SortedPlaces sorted = ExchangeSortPlaces(c.keys, static_cast<int32_t>(c.keys.size()));
    EXPECT_EQ(Names(sorted, {"A", "B", "C"}), c.out);
  }
}

class CountingObserver : public ExchangeSortObserver {
 public:
  void Comparing(int32_t i, int32_t a, int32_t j, int32_t) override {
    log += std::to_string(i) + std::to_string(j) + static_cast<char>('A' + a) + " ";
  }
  void Exchanged() override { log += "x "; }
  std::string log;
};

// The places of the plain model of the sort after its first passes.
std::vector<int32_t> ModelPlaces(const std::vector<int32_t>& keys, size_t passes) {
  std::vector<reference_model::Tally> tallies;
  for (size_t r = 0; r < keys.size(); ++r) tallies.push_back({std::to_string(r), 0, keys[r], 0});
  reference_model::ExchangeSort(&tallies, [](const reference_model::Tally& t) { return t.downloads; }, passes);
  std::vector<int32_t> places;
  for (const reference_model::Tally& t : tallies) places.push_back(std::stoi(t.key));
  return places;
}

// The first passes fix the first places of the full sort, every place is
// where the model puts it after as many passes (through the vector scan's
// blocks of sixteen and four keys and its tail), and the traced sort leaves
// the same order.
TEST(ExchangeSort, PlacesMatchThePlainSort) {
  std::mt19937 random(1994);
  for (int round = 0; round < 400; ++round) {
    int n = std::uniform_int_distribution<int>(0, round % 10 == 0 ? 300 : 60)(random);
    int distinctKeys = std::uniform_int_distribution<int>(1, 6)(random);  // many ties
    std::vector<int32_t> keys;
    for (int k = 0; k < n; ++k) keys.push_back(std::uniform_int_distribution<int32_t>(-1, distinctKeys)(random));
    std::vector<int32_t> full = ModelPlaces(keys, SIZE_MAX);

    int32_t places = std::uniform_int_distribution<int32_t>(0, 20)(random);
    SortedPlaces sorted = ExchangeSortPlaces(keys, places);
    ASSERT_EQ(sorted.records, ModelPlaces(keys, static_cast<size_t>(places))) << "round " << round;
    for (int32_t p = 0; p < std::min(places, n); ++p) {
      ASSERT_EQ(sorted.records[static_cast<size_t>(p)], full[static_cast<size_t>(p)]) << "round " << round;
    }
    for (size_t p = 0; p < keys.size(); ++p) {
      ASSERT_EQ(sorted.keys[p], keys[static_cast<size_t>(sorted.records[p])]) << "round " << round;
    }
    CountingObserver observer;
    EXPECT_EQ(ExchangeSortPlaces(keys, places, &observer).records, sorted.records) << "round " << round;
  }
}

TEST(ExchangeSort, ObserverSeesEveryComparisonWithTheCurrentA) {
  CountingObserver observer;
  SortedPlaces sorted = ExchangeSortPlaces({1, 2, 3}, 3, &observer);
  EXPECT_EQ(observer.log, "01A x 02B x 12A x ");
  EXPECT_EQ(Names(sorted, {"A", "B", "C"}), "CBA");
}

// What a failed report writes back: the places from the first to the last
// whose record moved.
TEST(ExchangeSort, MovedRangeSpansThePlacesThatChanged) {
  struct Case {
    std::vector<int32_t> keys;
    int32_t places;
    int32_t from, to;
  } cases[] = {
      {{3, 2, 1}, 3, 0, 0},           // already in order
      {{}, 10, 0, 0},                 // nothing to sort
      {{1, 5, 2, 2, 0}, 1, 0, 2},     // the first pass exchanges places 0 and 1
      {{9, 1, 5, 0, 0}, 10, 1, 3},    // 9 stays, 1 and 5 change places
      {{9, 1, 5, 0, 0}, 0, 0, 0},     // no passes
  };
  for (const Case& c : cases) {
    SortedPlaces::Range moved = ExchangeSortPlaces(c.keys, c.places).Moved();
    EXPECT_EQ(moved.from, c.from);
    EXPECT_EQ(moved.to, c.to);
  }
}

}  // namespace
