// Comparing the few bytes of a name (at most 32) inline. The library's
// memcmp is a call that costs more than the work for names of a dozen or two
// characters; here two fixed-size accesses that may overlap cover any
// length, and the compiler makes each a single load. It pays where one name
// is compared, at its own length, with line after line, as the caller-log
// scan compares a listed name (bench/name_bytes_perftest: 3.0 against 5.7 ns
// per name); with the length changing at random from one comparison to the
// next the branches cost more than the call (9.1 against 6.3 ns).
#ifndef KW_ANALYSER_NAME_BYTES_H_
#define KW_ANALYSER_NAME_BYTES_H_

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace name_bytes_internal {

template <size_t Width>
bool SameEnds(const char* a, const char* b, size_t count) {
  return std::memcmp(a, b, Width) == 0 && std::memcmp(a + count - Width, b + count - Width, Width) == 0;
}

}  // namespace name_bytes_internal

// Whether count bytes, at most 32, are the same.
inline bool SameNameBytes(const char* a, const char* b, size_t count) {
  using namespace name_bytes_internal;
  if (count >= 16) return SameEnds<16>(a, b, count);
  if (count >= 8) return SameEnds<8>(a, b, count);
  if (count >= 4) return SameEnds<4>(a, b, count);
  if (count >= 2) return SameEnds<2>(a, b, count);
  return count == 0 || *a == *b;
}

#endif  // KW_ANALYSER_NAME_BYTES_H_
