// The exchange sort, run pass by pass, on the records themselves (for the
// trace, which shows each comparison's records) or on a compact copy of
// their keys.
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

struct Entry {
  int32_t key;
  int32_t record;
};

// The keys and record numbers, sorted by the passes that fix the first places.
std::vector<Entry> SortedEntries(std::span<const RecordBytes> records, int keyOffset, int32_t places) {
  std::vector<Entry> entries(records.size());
  for (size_t r = 0; r < records.size(); ++r) {
    entries[r] = {RecordCounter(records[r], keyOffset), static_cast<int32_t>(r)};
  }
  RunPasses(
      static_cast<int32_t>(entries.size()), places,
      [&](int32_t place) { return entries[static_cast<size_t>(place)].key; },
      [&](int32_t i, int32_t j) { std::swap(entries[static_cast<size_t>(i)], entries[static_cast<size_t>(j)]); },
      [](int32_t, int32_t) {});
  return entries;
}

// Puts into place p the record that entries[p] names, following each cycle
// of the permutation, so that every record moves once and no copy of the
// records is needed.
void Rearrange(std::span<RecordBytes> records, std::vector<Entry>* entries) {
  constexpr int32_t kPlaced = -1;
  for (size_t start = 0; start < records.size(); ++start) {
    if ((*entries)[start].record == kPlaced) continue;
    RecordBytes held = records[start];
    size_t place = start;
    for (;;) {
      size_t from = static_cast<size_t>((*entries)[place].record);
      (*entries)[place].record = kPlaced;
      if (from == start) {
        records[place] = held;
        break;
      }
      records[place] = records[from];
      place = from;
    }
  }
}

}  // namespace

// Without an observer the passes run over a compact array of keys and
// record numbers (8 bytes a record instead of 64), and the records are then
// put in the order found: exchanges depend on the keys alone, so the order
// is the same as sorting the records themselves.
void ExchangeSortPlaces(std::span<RecordBytes> records, int keyOffset, int32_t places,
                        ExchangeSortObserver* observer) {
  if (observer == nullptr) {
    std::vector<Entry> entries = SortedEntries(records, keyOffset, places);
    Rearrange(records, &entries);
    return;
  }
  auto key = [&](int32_t place) { return RecordCounter(records[static_cast<size_t>(place)], keyOffset); };
  auto exchange = [&](int32_t i, int32_t j) {
    std::swap(records[static_cast<size_t>(i)], records[static_cast<size_t>(j)]);
    observer->Exchanged();
  };
  auto comparing = [&](int32_t i, int32_t j) {
    observer->Comparing(i, records[static_cast<size_t>(i)], j, records[static_cast<size_t>(j)]);
  };
  RunPasses(static_cast<int32_t>(records.size()), places, key, exchange, comparing);
}

std::vector<int32_t> ExchangeSortedFirstPlaces(std::span<const RecordBytes> records, int keyOffset,
                                               int32_t places) {
  std::vector<Entry> entries = SortedEntries(records, keyOffset, places);
  std::vector<int32_t> first;
  for (size_t p = 0; p < entries.size() && p < static_cast<size_t>(std::max(places, 0)); ++p) {
    first.push_back(entries[p].record);
  }
  return first;
}
