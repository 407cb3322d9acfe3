// Zeroed memory for the analyser's large tables, asked of the system in
// whole pages and without exceptions: a refusal (the address space that
// `ulimit -v` allows is used up) is a null pointer for the caller to turn
// into its phase's failure. A block of a few megabytes or more is given in
// huge pages where the system has them, so that a table looked up at random
// costs few address-translation misses (bench/table_perftest: 24.0 against
// 31.4 ns per line with 100 000 users, 71.9 against 112.5 with a million;
// the perftest asks for small pages to weigh them).
#ifndef KW_PLATFORM_LARGE_MEMORY_H_
#define KW_PLATFORM_LARGE_MEMORY_H_

#include <cstddef>

// The pages a block is given in.
enum class Pages {
  kHugeWhereLarge,  // huge pages for a block of one or more, where the system has them
  kSmall,           // small pages only
};

// bytes of zeroes, aligned to at least 4096, or nullptr.
[[nodiscard]] void* AllocateZeroedPages(size_t bytes, Pages pages = Pages::kHugeWhereLarge);
// The block made newBytes long (more than bytes, the size it was given
// for): its first bytes as they were, the rest zeroed. It may move, and the
// old address is then gone. nullptr, the block as it was, when there is no
// memory; a null block is allocated.
[[nodiscard]] void* GrowZeroedPages(void* block, size_t bytes, size_t newBytes,
                                    Pages pages = Pages::kHugeWhereLarge);
// Gives back a block that AllocateZeroedPages or GrowZeroedPages gave for
// the same size; nullptr is ignored.
void FreeZeroedPages(void* block, size_t bytes);

#endif  // KW_PLATFORM_LARGE_MEMORY_H_
