// Seeded random bytes for the tests of hostile input: a failure can be run
// again as it was from its seed.
#ifndef KW_TESTS_SUPPORT_SEEDED_BYTES_H_
#define KW_TESTS_SUPPORT_SEEDED_BYTES_H_

#include <cstdint>
#include <random>
#include <string>
#include <vector>

class SeededBytes {
 public:
  explicit SeededBytes(uint32_t seed) : random_(seed) {}

  int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
  bool OneIn(int n) { return Below(n) == 0; }
  char Any() { return static_cast<char>(Below(256)); }
  // Any byte that neither ends a line nor the text.
  char InLine() {
    for (;;) {
      char c = Any();
      if (c != '\r' && c != '\n' && c != '\x1A') return c;
    }
  }
  std::string Run(size_t size, bool withCtrlZ) {
    std::string text(size, '\0');
    for (char& c : text) {
      c = Any();
      if (!withCtrlZ && c == '\x1A') c = '\x1B';
    }
    return text;
  }
  std::string InLineRun(size_t size) {
    std::string text(size, '\0');
    for (char& c : text) c = InLine();
    return text;
  }
  template <typename T>
  const T& Pick(const std::vector<T>& from) {
    return from[static_cast<size_t>(Below(static_cast<int>(from.size())))];
  }

 private:
  std::mt19937 random_;
};

#endif  // KW_TESTS_SUPPORT_SEEDED_BYTES_H_
