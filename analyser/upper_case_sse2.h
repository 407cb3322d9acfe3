// Upper-casing sixteen bytes at a time in an SSE2 register, by the code
// page's rule (a-z, and æ ø å to Æ Ø Å): the tallies and the caller-log scan
// upper-case the columns they compare straight from the line buffer with
// it, so that no byte is stored to be read back at once.
#ifndef KW_ANALYSER_UPPER_CASE_SSE2_H_
#define KW_ANALYSER_UPPER_CASE_SSE2_H_

#include "analyser/vector_sse2.h"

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

#endif  // KW_ANALYSER_UPPER_CASE_SSE2_H_
