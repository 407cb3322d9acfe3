// The exchange sort's passes over the compact array of keys, in nanoseconds
// per record for the first ten places, as a top-ten report sorts its
// scratch file: over 1 000, 100 000 and a million records with keys drawn
// skewed as the boards' counts are. bench/run.sh runs it as built, where
// the scan for the next greater key tests sixteen keys at a time in SSE2
// registers, and from a build with KW_PORTABLE, where it is the plain loop.
//
// One run on the development machine (AMD EPYC, 2026-12-22), ns per record
// (SSE2 / plain):
//   1 000 records      3.2 / 9.6
//   100 000 records    5.6 / 14.0
//   1 000 000 records  6.8 / 8.8
// (before the keys were kept apart from the record numbers and scanned in
// registers, the passes alone took a tenth of a run with 100 000 users).
#include <string>
#include <vector>

#include "analyser/exchange_sort.h"
#include "bench/perftest.h"
#include "common/vector_path.h"

int main() {
  const char* path = KW_VECTOR_SSE2 ? "SSE2" : "plain";
  std::printf("| records | path | ns per record, ten places |\n|---|---|---|\n");
  for (int count : {1000, 100000, 1000000}) {
    perftest::Random random(static_cast<uint64_t>(count));
    std::vector<int32_t> keys(static_cast<size_t>(count));
    for (int32_t& key : keys) key = random.Skewed(1000);
    double seconds = perftest::BestSeconds(5, [&] { perftest::Keep(ExchangeSortPlaces(keys, 10)); });
    perftest::Row(std::to_string(count).c_str(), path, seconds, count);
  }
  return 0;
}
