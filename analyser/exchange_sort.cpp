// The exchange sort, run pass by pass, on the records themselves or on a
// compact copy of their keys.
#include "analyser/exchange_sort.h"

#include <algorithm>
#include <utility>

#include "analyser/tally_records.h"

namespace {

// The passes that fix the first places, over anything whose key at a place
// can be read and whose places can be exchanged.
template <typename Key, typename Exchange, typename Compare>
void RunPasses(int32_t count, int32_t places, Key key, Exchange exchange, Compare comparing) {
  int32_t passes = std::min(places, count - 1);
  for (int32_t i = 0; i < passes; ++i) {
    for (int32_t j = i + 1; j < count; ++j) {
      comparing(i, j);
      if (key(i) < key(j)) exchange(i, j);
    }
  }
}

}  // namespace

void ExchangeSortPlaces(std::span<RecordBytes> records, int keyOffset, int32_t places,
                        ExchangeSortObserver* observer) {
  auto key = [&](int32_t place) { return RecordCounter(records[static_cast<size_t>(place)], keyOffset); };
  auto exchange = [&](int32_t i, int32_t j) {
    std::swap(records[static_cast<size_t>(i)], records[static_cast<size_t>(j)]);
    if (observer) observer->Exchanged();
  };
  auto comparing = [&](int32_t i, int32_t j) {
    if (observer) observer->Comparing(i, records[static_cast<size_t>(i)], j, records[static_cast<size_t>(j)]);
  };
  RunPasses(static_cast<int32_t>(records.size()), places, key, exchange, comparing);
}

std::vector<int32_t> ExchangeSortedFirstPlaces(std::span<const RecordBytes> records, int keyOffset,
                                               int32_t places) {
  struct Entry {
    int32_t key;
    int32_t record;
  };
  std::vector<Entry> entries(records.size());
  for (size_t r = 0; r < records.size(); ++r) {
    entries[r] = {RecordCounter(records[r], keyOffset), static_cast<int32_t>(r)};
  }
  RunPasses(
      static_cast<int32_t>(entries.size()), places,
      [&](int32_t place) { return entries[static_cast<size_t>(place)].key; },
      [&](int32_t i, int32_t j) { std::swap(entries[static_cast<size_t>(i)], entries[static_cast<size_t>(j)]); },
      [](int32_t, int32_t) {});
  std::vector<int32_t> first;
  for (size_t p = 0; p < entries.size() && p < static_cast<size_t>(std::max(places, 0)); ++p) {
    first.push_back(entries[p].record);
  }
  return first;
}
