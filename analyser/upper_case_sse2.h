// Upper-casing sixteen bytes at a time in an SSE2 register (and 32 in an
// AVX2 one, for the AVX2 path), by the code page's rule (a-z, and æ ø å to
// Æ Ø Å): the tallies and the caller-log scan upper-case the columns they
// compare straight from the line buffer with it, so that no byte is stored
// to be read back at once (bench/line_perftest: 2.7 ns per line's 32 bytes
// in SSE2 registers, 1.6 in AVX2 ones, against 11.4 with the code page's
// table byte by byte).
#ifndef KW_ANALYSER_UPPER_CASE_SSE2_H_
#define KW_ANALYSER_UPPER_CASE_SSE2_H_

#include "common/vector_path.h"

#if KW_VECTOR_SSE2

// a-z less 32; 145 155 134 to 146 157 143; nothing else changes. The
// letters are found with one signed compare: adding 128 - 'a' takes a-z to
// the 26 smallest signed bytes.
inline __m128i UpperCase16(__m128i bytes) {
  __m128i shifted = _mm_add_epi8(bytes, _mm_set1_epi8(static_cast<char>(0x80 - 'a')));
  __m128i lower = _mm_cmplt_epi8(shifted, _mm_set1_epi8(static_cast<char>(-128 + 26)));
  bytes = _mm_sub_epi8(bytes, _mm_and_si128(lower, _mm_set1_epi8(32)));
  __m128i nordic = _mm_or_si128(
      _mm_or_si128(_mm_and_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(145))), _mm_set1_epi8(1)),
                   _mm_and_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(155))), _mm_set1_epi8(2))),
      _mm_and_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(134))), _mm_set1_epi8(9)));
  return _mm_add_epi8(bytes, nordic);
}

// The sixteen bytes from at, upper-cased.
inline __m128i UpperCase16At(const char* at) {
  return UpperCase16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)));
}

#endif

#if KW_VECTOR_AVX2

// The same rule for 32 bytes.
KW_AVX2 inline __m256i UpperCase32(__m256i bytes) {
  __m256i shifted = _mm256_add_epi8(bytes, _mm256_set1_epi8(static_cast<char>(0x80 - 'a')));
  __m256i lower = _mm256_cmpgt_epi8(_mm256_set1_epi8(static_cast<char>(-128 + 26)), shifted);
  bytes = _mm256_sub_epi8(bytes, _mm256_and_si256(lower, _mm256_set1_epi8(32)));
  __m256i nordic = _mm256_or_si256(
      _mm256_or_si256(
          _mm256_and_si256(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(static_cast<char>(145))), _mm256_set1_epi8(1)),
          _mm256_and_si256(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(static_cast<char>(155))), _mm256_set1_epi8(2))),
      _mm256_and_si256(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(static_cast<char>(134))), _mm256_set1_epi8(9)));
  return _mm256_add_epi8(bytes, nordic);
}

KW_AVX2 inline __m256i UpperCase32At(const char* at) {
  return UpperCase32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)));
}

#endif

#endif  // KW_ANALYSER_UPPER_CASE_SSE2_H_
