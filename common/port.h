// What the compilers this builds with (GCC, Clang, MinGW) give beyond the
// language, in one place: a hint to fetch memory ahead of its use, and the
// full 128-bit product of two 64-bit words.
#ifndef KW_COMMON_PORT_H_
#define KW_COMMON_PORT_H_

#include <cstdint>

// Keeps a function out of its callers: a step they seldom take.
#define KW_NOINLINE __attribute__((noinline))
// Puts a function into each of its callers: a step of a hot loop.
#define KW_ALWAYS_INLINE inline __attribute__((always_inline))

// Asks for the cache line at the address, to be read or written soon.
inline void PrefetchForReading(const void* address) { __builtin_prefetch(address); }
inline void PrefetchForWriting(const void* address) { __builtin_prefetch(address, 1); }

// The low and the high word of a times b.
struct WideProduct {
  uint64_t low;
  uint64_t high;
};
inline WideProduct MultiplyWide(uint64_t a, uint64_t b) {
  __extension__ using Wide = unsigned __int128;
  Wide product = static_cast<Wide>(a) * b;
  return {static_cast<uint64_t>(product), static_cast<uint64_t>(product >> 64)};
}

#endif  // KW_COMMON_PORT_H_
