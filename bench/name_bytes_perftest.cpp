// The caller-log scan's name comparison (SameNameBytes) against the
// library's memcmp, in nanoseconds per name, over names of 1 to 25 bytes:
// one length for thousands of comparisons, as the scan compares a listed
// name with line after line, and the lengths in a random order, the worst
// case for the inline comparison's branches. (The inline copy that went
// with it is gone: since the tallies store a line's fields from registers
// nothing copies a name.)
//
// One run on the development machine (AMD EPYC, 2026-12-22), ns per name:
//   one length at a time  SameNameBytes 3.0, memcmp 5.7
//   random lengths        SameNameBytes 9.1, memcmp 6.3
#include <cstring>
#include <vector>

#include "analyser/name_bytes.h"
#include "bench/perftest.h"

namespace {

constexpr int kNames = 1 << 22;
constexpr size_t kWindow = 512;

// Keeps a call the library's own: the compiler may not see the length.
using Compare = int (*)(const void*, const void*, size_t);
volatile Compare libraryCompare = std::memcmp;

}  // namespace

int main() {
  perftest::Random random(3);
  // Names in a window that stays in the first-level cache, as the listed
  // names and the line being read do.
  std::vector<char> a(kWindow * 32), b(a.size());
  for (size_t i = 0; i < a.size(); ++i) a[i] = b[i] = static_cast<char>('A' + random.Next() % 26);
  // The caller-log scan compares each listed name, of its own length, with
  // line after line; the lengths in a random order are the worst case.
  std::vector<size_t> mixed(kNames), steady(kNames);
  for (size_t& length : mixed) length = 1 + random.Next() % 25;
  for (size_t i = 0; i < steady.size(); ++i) steady[i] = 1 + (i / 4096) % 25;
  std::printf("| per name | lengths | path | ns |\n|---|---|---|---|\n");
  const double names = kNames;
  Compare compare = libraryCompare;
  for (const auto* lengthsOf : {&steady, &mixed}) {
    const std::vector<size_t>& lengths = *lengthsOf;
    const char* order = lengthsOf == &steady ? "one length at a time" : "random lengths";
    auto row = [&](const char* what, const char* path, double seconds) {
      std::printf("| %s | %s | %s | %.1f |\n", what, order, path, seconds * 1e9 / names);
    };
    row("compare", "SameNameBytes", perftest::BestSeconds(5, [&] {
      size_t same = 0;
      for (size_t i = 0; i < lengths.size(); ++i) same += SameNameBytes(&a[(i % kWindow) * 32], &b[(i % kWindow) * 32], lengths[i]);
      perftest::Keep(same);
    }));
    row("compare", "memcmp", perftest::BestSeconds(5, [&] {
      size_t same = 0;
      for (size_t i = 0; i < lengths.size(); ++i) same += compare(&a[(i % kWindow) * 32], &b[(i % kWindow) * 32], lengths[i]) == 0;
      perftest::Keep(same);
    }));
  }
  return 0;
}
