// The tally tables' seeds and memory. Memory is asked for in pages and with
// realloc, never new, so that a refusal is a null pointer the table turns
// into its failure instead of an exception.
#include "analyser/tally_table.h"

#include <chrono>
#include <cstdlib>
#include <random>

#include "platform/large_memory.h"

namespace {

uint64_t SplitMix(uint64_t* state) {
  uint64_t z = (*state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

}  // namespace

HashKeys HashKeys::FromSeed(uint64_t seed) {
  HashKeys keys;
  for (uint64_t& word : keys.word) word = SplitMix(&seed);
  return keys;
}

// From the system's random source, else from the clock and where the
// program was loaded, which differ from run to run too.
uint64_t RandomTallySeed() {
  uint64_t seed = 0;
  try {
    std::random_device source;
    seed = (static_cast<uint64_t>(source()) << 32) ^ source();
  } catch (...) {  // no random source: the fallback below still differs per run
  }
  seed ^= static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  seed ^= reinterpret_cast<uintptr_t>(&seed);
  return SplitMix(&seed);
}

namespace tally_table_internal {

TallyRecord* GrowSlots(TallyRecord* slots, size_t oldCount, size_t count, Pages pages) {
  return static_cast<TallyRecord*>(
      GrowZeroedPages(slots, oldCount * sizeof(TallyRecord), count * sizeof(TallyRecord), pages));
}

void FreeSlots(TallyRecord* slots, size_t count) { FreeZeroedPages(slots, count * sizeof(TallyRecord)); }

void FreeOrder(uint32_t* order) { std::free(order); }

uint32_t* ResizeOrder(uint32_t* order, size_t count) {
  return static_cast<uint32_t*>(std::realloc(order, count * sizeof(uint32_t)));
}

}  // namespace tally_table_internal
