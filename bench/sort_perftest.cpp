// The exchange sort's passes over the compact array of keys, in nanoseconds
// per record for the first ten places, as a top-ten report sorts its
// scratch file: over 1 000, 100 000 and a million records with keys drawn
// skewed as the boards' counts are. Built twice: with the scan for the next
// greater key in SSE2 registers, sixteen keys to a test, and with the plain
// loop (KW_PORTABLE).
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

#if defined(KW_PORTABLE)
constexpr const char* kPath = "plain";
#else
constexpr const char* kPath = "SSE2";
#endif

int main() {
  std::printf("| records | path | ns per record, ten places |\n|---|---|---|\n");
  for (int count : {1000, 100000, 1000000}) {
    perftest::Random random(static_cast<uint64_t>(count));
    std::vector<int32_t> keys(static_cast<size_t>(count));
    for (int32_t& key : keys) key = random.Skewed(1000);
    double seconds = perftest::BestSeconds(5, [&] { perftest::Keep(ExchangeSortPlaces(keys, 10)); });
    perftest::Row(std::to_string(count).c_str(), kPath, seconds, count);
  }
  return 0;
}
