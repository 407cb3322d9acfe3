// The vector paths of the hot loops. Built for x86-64 (whose every
// processor has SSE2) the loops work sixteen bytes at a time in SSE2
// registers, unless KW_PORTABLE asks for the plain paths, which other
// processors get and CI builds and tests as well. Where the processor has
// AVX2 too (a Linux build), the line loops of both logs run a second time
// compiled, which takes 32 bytes at a time; the program chooses it at run
// time and still runs on any x86-64 (bench/line_perftest: the mapped log's lines 5.9
// against 6.8 ns per line, a line's fields 9.8 against 10.8;
// bench/caller_names_perftest: a caller's name 8.7 against 11.9).
//
// A loop is written once, as a template over a path's tag: Sse2Lanes or
// Avx2Lanes. The AVX2 steps are functions of their own marked KW_AVX2, and
// the AVX2 loop is the same template instantiated inside a function marked
// KW_AVX2_LOOP, into which the compiler puts every step it calls: so no
// instruction beyond SSE2 stands anywhere else, and none runs unless the
// processor said it has AVX2.
#ifndef KW_COMMON_VECTOR_PATH_H_
#define KW_COMMON_VECTOR_PATH_H_

#if defined(__SSE2__) && !defined(KW_PORTABLE)
#define KW_VECTOR_SSE2 1
#include <emmintrin.h>
#else
#define KW_VECTOR_SSE2 0
#endif

// Not on Windows: GCC for Windows keeps the stack at 16 bytes and may spill a
// 32-byte register to it with an aligned move (GCC bug 54412).
#if KW_VECTOR_SSE2 && defined(__x86_64__) && defined(__GNUC__) && !defined(_WIN32)
#define KW_VECTOR_AVX2 1
#include <immintrin.h>
#define KW_AVX2 __attribute__((target("avx2")))
#define KW_AVX2_LOOP __attribute__((target("avx2"), flatten))
#else
#define KW_VECTOR_AVX2 0
#endif

// The tags of the paths a loop is instantiated for.
struct Sse2Lanes {};  // the build's own: SSE2, or the plain steps of a portable build
struct Avx2Lanes {};  // 32 bytes at a time (KW_VECTOR_AVX2 builds only)

// Which path the line loops take.
enum class VectorPath {
  kBuilt,  // the build's own
  kAvx2,   // AVX2, where the build has it and the processor too
};

// The widest path this build has and this processor runs.
inline VectorPath BestVectorPath() {
#if KW_VECTOR_AVX2
  return __builtin_cpu_supports("avx2") ? VectorPath::kAvx2 : VectorPath::kBuilt;
#else
  return VectorPath::kBuilt;
#endif
}

#endif  // KW_COMMON_VECTOR_PATH_H_
