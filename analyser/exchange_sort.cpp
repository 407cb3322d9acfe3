// The exchange sort, run pass by pass over the keys and record numbers:
// with the trace, comparison by comparison; without, as a walk from one
// greater key to the next.
#include "analyser/exchange_sort.h"

#include <algorithm>
#include <bit>
#include <utility>

#include "common/vector_path.h"

namespace {

// The first place from `from` on whose key is greater than `key`, or
// keys.size(). The scan reads the keys alone, sixteen to a test in SSE2
// registers (bench/sort_perftest).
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
    if (mask != 0) return at + static_cast<size_t>(std::countr_zero(static_cast<unsigned>(mask)) / 4);
  }
#endif
  while (at < keys.size() && keys[at] <= key) ++at;
  return at;
}

void Exchange(SortedPlaces* sorted, size_t i, size_t j) {
  std::swap(sorted->keys[i], sorted->keys[j]);
  std::swap(sorted->records[i], sorted->records[j]);
}

// Pass i exchanges place i with each later place whose key beats the one
// place i holds by then: the comparisons in between change nothing.
void RunPasses(SortedPlaces* sorted, int64_t passes) {
  size_t count = sorted->keys.size();
  for (size_t i = 0; static_cast<int64_t>(i) < passes; ++i) {
    for (size_t j = FirstGreaterKey(sorted->keys, i + 1, sorted->keys[i]); j < count;
         j = FirstGreaterKey(sorted->keys, j + 1, sorted->keys[i])) {
      Exchange(sorted, i, j);
    }
  }
}

void RunObservedPasses(SortedPlaces* sorted, int64_t passes, ExchangeSortObserver* observer) {
  size_t count = sorted->keys.size();
  for (size_t i = 0; static_cast<int64_t>(i) < passes; ++i) {
    for (size_t j = i + 1; j < count; ++j) {
      observer->Comparing(static_cast<int32_t>(i), sorted->records[i], static_cast<int32_t>(j), sorted->records[j]);
      if (sorted->keys[i] < sorted->keys[j]) {
        Exchange(sorted, i, j);
        observer->Exchanged();
      }
    }
  }
}

}  // namespace

SortedPlaces::Range SortedPlaces::Moved() const {
  Range moved;
  int32_t count = size();
  while (moved.from < count && records[static_cast<size_t>(moved.from)] == moved.from) ++moved.from;
  if (moved.from == count) return {};
  moved.to = count;
  while (moved.to > moved.from && records[static_cast<size_t>(moved.to - 1)] == moved.to - 1) --moved.to;
  return moved;
}

SortedPlaces ExchangeSortPlaces(std::vector<int32_t> keys, int32_t places, ExchangeSortObserver* observer) {
  SortedPlaces sorted;
  sorted.keys = std::move(keys);
  sorted.records.resize(sorted.keys.size());
  for (size_t r = 0; r < sorted.records.size(); ++r) sorted.records[r] = static_cast<int32_t>(r);
  int64_t passes = std::min<int64_t>(places, static_cast<int64_t>(sorted.keys.size()) - 1);
  if (observer == nullptr) {
    RunPasses(&sorted, passes);
  } else {
    RunObservedPasses(&sorted, passes, observer);
  }
  return sorted;
}
