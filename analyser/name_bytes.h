// Copying and comparing the few bytes of a name (at most 32) inline. The
// library's memcpy and memcmp are calls that cost more than the work for
// names of a dozen or two characters; here two fixed-size accesses that may
// overlap cover any length, and the compiler makes each a single move.
#ifndef KW_ANALYSER_NAME_BYTES_H_
#define KW_ANALYSER_NAME_BYTES_H_

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace name_bytes_internal {

template <size_t Width>
void CopyEnds(char* to, const char* from, size_t count) {
  char first[Width], last[Width];
  std::memcpy(first, from, Width);
  std::memcpy(last, from + count - Width, Width);
  std::memcpy(to, first, Width);
  std::memcpy(to + count - Width, last, Width);
}

template <size_t Width>
bool SameEnds(const char* a, const char* b, size_t count) {
  return std::memcmp(a, b, Width) == 0 && std::memcmp(a + count - Width, b + count - Width, Width) == 0;
}

}  // namespace name_bytes_internal

// Copies count bytes, at most 32.
inline void CopyNameBytes(char* to, const char* from, size_t count) {
  using namespace name_bytes_internal;
  if (count >= 16) return CopyEnds<16>(to, from, count);
  if (count >= 8) return CopyEnds<8>(to, from, count);
  if (count >= 4) return CopyEnds<4>(to, from, count);
  if (count >= 2) return CopyEnds<2>(to, from, count);
  if (count == 1) *to = *from;
}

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
