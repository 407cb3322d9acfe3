// The exchange sort, run pass by pass, on the records themselves (for the
// trace, which shows each comparison's records) or on a compact copy of
// their keys.
#include "analyser/exchange_sort.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "analyser/tally_records.h"
#include "analyser/vector_sse2.h"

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

// The keys and record numbers side by side, so that a pass reads the keys
// alone, four or sixteen to a compare.
struct Entries {
  std::vector<int32_t> keys;
  std::vector<int32_t> records;
};

// The first place from `from` on whose key is greater than `key`, or
// keys.size().
size_t FirstGreaterKey(const std::vector<int32_t>& keys, size_t from, int32_t key) {
  size_t at = from;
#if KW_VECTOR_SSE2
  const __m128i wanted = _mm_set1_epi32(key);
  auto greater = [&](size_t i) {
    return _mm_cmpgt_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(keys.data() + i)), wanted);
  };
  for (; at + 16 <= keys.size(); at += 16) {
    __m128i any = _mm_or_si128(_mm_or_si128(greater(at), greater(at + 4)), _mm_or_si128(greater(at + 8), greater(at + 12)));
    if (_mm_movemask_epi8(any) != 0) break;
  }
  for (; at + 4 <= keys.size(); at += 4) {
    int mask = _mm_movemask_epi8(greater(at));
    if (mask != 0) return at + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask)) / 4);
  }
#endif
  while (at < keys.size() && keys[at] <= key) ++at;
  return at;
}

// The keys and record numbers, sorted by the passes that fix the first
// places. Pass i exchanges place i with each later place whose key beats
// the one place i holds by then, so it is a walk from one greater key to
// the next, and the scan between them reads keys only.
Entries SortedEntries(std::span<const RecordBytes> records, int keyOffset, int32_t places) {
  Entries entries;
  entries.keys.resize(records.size());
  entries.records.resize(records.size());
  for (size_t r = 0; r < records.size(); ++r) {
    entries.keys[r] = RecordCounter(records[r], keyOffset);
    entries.records[r] = static_cast<int32_t>(r);
  }
  int64_t passes = std::min<int64_t>(places, static_cast<int64_t>(records.size()) - 1);
  for (size_t i = 0; static_cast<int64_t>(i) < passes; ++i) {
    for (size_t j = FirstGreaterKey(entries.keys, i + 1, entries.keys[i]); j < records.size();
         j = FirstGreaterKey(entries.keys, j + 1, entries.keys[i])) {
      std::swap(entries.keys[i], entries.keys[j]);
      std::swap(entries.records[i], entries.records[j]);
    }
  }
  return entries;
}

// Puts into place p the record that records[p] names, following each cycle
// of the permutation, so that every record moves once and no copy of the
// records is needed.
void Rearrange(std::span<RecordBytes> records, std::vector<int32_t>* order) {
  constexpr int32_t kPlaced = -1;
  for (size_t start = 0; start < records.size(); ++start) {
    if ((*order)[start] == kPlaced) continue;
    RecordBytes held = records[start];
    size_t place = start;
    for (;;) {
      size_t from = static_cast<size_t>((*order)[place]);
      (*order)[place] = kPlaced;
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
    Entries entries = SortedEntries(records, keyOffset, places);
    Rearrange(records, &entries.records);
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
  std::vector<int32_t> first = SortedEntries(records, keyOffset, places).records;
  first.resize(std::min(first.size(), static_cast<size_t>(std::max(places, 0))));
  return first;
}
