// The ranking of the ideal tally: the same exchange sort as KW_TALLY's,
// over a compact array of keys and record numbers in the order of first
// appearance, run only for the passes that fix the places a report lists.
// Pass i compares place i with every later place in turn and exchanges the
// two whenever place i's key is strictly less, going on with the larger;
// equal keys are never exchanged with each other, but an exchange can carry
// a record past others of its key, so the order of ties is this sort's and
// no other's.
#ifndef KW_BENCH_IDEAL_EXCHANGE_RANK_H_
#define KW_BENCH_IDEAL_EXCHANGE_RANK_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

struct RankedRecord {
  int32_t key;
  uint32_t record;  // its number in the order of first appearance
};

// The first places (at most places of them) after the sort of count
// records whose keys keyOf(record) gives.
template <typename KeyOf>
std::vector<RankedRecord> RankFirstPlaces(size_t count, size_t places, KeyOf&& keyOf) {
  std::vector<RankedRecord> ranked(count);
  for (size_t r = 0; r < count; ++r) ranked[r] = {keyOf(r), static_cast<uint32_t>(r)};
  size_t passes = count == 0 ? 0 : std::min(places, count - 1);
  for (size_t i = 0; i < passes; ++i) {
    RankedRecord held = ranked[i];  // place i, kept in a register through its pass
    for (size_t j = i + 1; j < count; ++j) {
      if (held.key < ranked[j].key) std::swap(held, ranked[j]);
    }
    ranked[i] = held;
  }
  ranked.resize(std::min(places, count));
  return ranked;
}

#endif  // KW_BENCH_IDEAL_EXCHANGE_RANK_H_
