// What the perftests share: lines of the transfer log's layout made in
// memory (padded as the line reader pads them), a skewed draw of keys as the
// benchmark's boards have, and timing in nanoseconds per line, the best of a
// few rounds so that a moment of another load on the machine does not count.
#ifndef KW_BENCH_PERFTEST_H_
#define KW_BENCH_PERFTEST_H_

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/text_file.h"

namespace perftest {

class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t Next() {  // splitmix64
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // 0..n-1, the k-th about k times more rarely than the first.
  int Skewed(int n) {
    double unit = static_cast<double>(Next() >> 11) * 0x1.0p-53;
    int k = static_cast<int>(std::exp(unit * std::log(static_cast<double>(n) + 1))) - 1;
    return std::clamp(k, 0, n - 1);
  }

 private:
  uint64_t state_;
};

// A transfer line of user u downloading file f, without its line end.
inline std::string TransferLine(int user, int file) {
  char line[80];
  std::snprintf(line, sizeof line, "920314 0905 %c   F%07d.zip User number %d", user % 4 == 0 ? 'U' : 'D', file, user);
  return line;
}

// Lines one after the other, each ended by CR LF, in a buffer padded as the
// line reader pads its own (zeros before and after), and each line's
// characters where they stand in it.
struct PaddedLog {
  std::string bytes;
  std::vector<std::string_view> lines;
  const char* begin() const { return bytes.data() + TextReader::kViewPaddingBefore; }
  const char* end() const { return bytes.data() + bytes.size() - TextReader::kViewPaddingAfter; }
};

// count lines, line i being lineOf(i).
template <typename LineOf>
PaddedLog MakePaddedLog(int count, LineOf lineOf) {
  PaddedLog log;
  log.bytes.assign(TextReader::kViewPaddingBefore, '\0');
  std::vector<std::pair<size_t, size_t>> places;
  for (int i = 0; i < count; ++i) {
    std::string line = lineOf(i);
    places.emplace_back(log.bytes.size(), line.size());
    log.bytes += line + "\r\n";
  }
  log.bytes.append(TextReader::kViewPaddingAfter, '\0');
  for (auto [at, size] : places) log.lines.emplace_back(log.bytes.data() + at, size);
  return log;
}

// Seconds of the best of rounds runs of f.
template <typename F>
double BestSeconds(int rounds, F&& f) {
  double best = 1e30;
  for (int r = 0; r < rounds; ++r) {
    auto start = std::chrono::steady_clock::now();
    f();
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count());
  }
  return best;
}

inline void Row(const char* what, const char* path, double seconds, double lines) {
  std::printf("| %s | %s | %.1f |\n", what, path, seconds * 1e9 / lines);
}

// Keeps the compiler from dropping a result.
template <typename T>
void Keep(const T& value) {
  asm volatile("" : : "g"(&value) : "memory");
}

}  // namespace perftest

#endif  // KW_BENCH_PERFTEST_H_
