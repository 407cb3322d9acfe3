// Whether the analyser's hot paths use SSE2 registers: built where the
// processor has SSE2 (every x86-64) unless KW_PORTABLE asks for the plain
// paths, which other processors get and CI builds and tests as well.
#ifndef KW_ANALYSER_VECTOR_SSE2_H_
#define KW_ANALYSER_VECTOR_SSE2_H_

#if defined(__SSE2__) && !defined(KW_PORTABLE)
#define KW_VECTOR_SSE2 1
#include <emmintrin.h>
#else
#define KW_VECTOR_SSE2 0
#endif

#endif  // KW_ANALYSER_VECTOR_SSE2_H_
