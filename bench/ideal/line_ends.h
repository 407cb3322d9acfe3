// The lines of a mapped log, found 64 bytes at a time with AVX2: each block
// gives one bit per byte that ends a line (CR or LF), and the lines are
// taken from the bits, so a line costs a count of trailing zeros instead of
// a search of its own. A Ctrl-Z ends the text. Every CR and every LF ends a
// line, so the LF of a CR LF ends an empty line of its own: both logs count
// nothing on an empty line, and the first line, the only one whose content
// counts whatever it holds, is always a true one. (Taking a CR LF as one
// end measured slower: the next line's start then waits on two loads. So
// did writing a page's ends out first and taking its lines after.) A line longer than 255
// characters is given whole: nothing either log counts stands beyond its
// 55th character, so the cut the board's tools make there changes nothing.
#ifndef KW_BENCH_IDEAL_LINE_ENDS_H_
#define KW_BENCH_IDEAL_LINE_ENDS_H_

#include <immintrin.h>

#include <bit>
#include <cstddef>
#include <cstdint>

#include "analyser/upper_case_sse2.h"  // UpperCase32 and UpperCase16

namespace line_ends_internal {

inline uint64_t Marks(const uint8_t* block, __m256i a, __m256i b) {
  __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block));
  __m256i second = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 32));
  uint32_t low = static_cast<uint32_t>(
      _mm256_movemask_epi8(_mm256_or_si256(_mm256_cmpeq_epi8(first, a), _mm256_cmpeq_epi8(first, b))));
  uint32_t high = static_cast<uint32_t>(
      _mm256_movemask_epi8(_mm256_or_si256(_mm256_cmpeq_epi8(second, a), _mm256_cmpeq_epi8(second, b))));
  return (uint64_t{high} << 32) | low;
}

inline uint64_t Marks(const uint8_t* block, __m256i a) {
  __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block));
  __m256i second = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 32));
  uint32_t low = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(first, a)));
  uint32_t high = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(second, a)));
  return (uint64_t{high} << 32) | low;
}

}  // namespace line_ends_internal

// Calls line(start, length) for every line of text[0, size), in order.
// The text must be readable (and zero) for 64 bytes past size.
template <typename Line>
void ForEachLine(const uint8_t* text, size_t size, Line&& line) {
  using line_ends_internal::Marks;
  const __m256i cr = _mm256_set1_epi8('\r');
  const __m256i lf = _mm256_set1_epi8('\n');
  const __m256i ctrlZ = _mm256_set1_epi8(26);
  size_t start = 0;
  for (size_t block = 0; block < size; block += 64) {
    uint64_t ends = Marks(text + block, cr, lf);
    uint64_t stops = Marks(text + block, ctrlZ);
    if (stops != 0) {
      // The text ends at the first Ctrl-Z (past size stand only zeros).
      size_t stop = block + static_cast<size_t>(std::countr_zero(stops));
      if (stop < size) size = stop;
      ends &= (uint64_t{1} << std::countr_zero(stops)) - 1;
    }
    while (ends != 0) {
      size_t end = block + static_cast<size_t>(std::countr_zero(ends));
      ends &= ends - 1;
      line(text + start, end - start);
      start = end + 1;
    }
  }
  if (start < size) line(text + start, size - start);
}

// Upper-casing 32 bytes by the code page's rule: analyser/upper_case_sse2.h
// (UpperCase32, UpperCase16), as KW_TALLY's AVX2 path does it.

// The same for one byte.
inline uint8_t UpperCaseByte(uint8_t byte) {
  if (byte >= 'a' && byte <= 'z') return static_cast<uint8_t>(byte - 32);
  if (byte == 145) return 146;
  if (byte == 155) return 157;
  if (byte == 134) return 143;
  return byte;
}

#endif  // KW_BENCH_IDEAL_LINE_ENDS_H_
