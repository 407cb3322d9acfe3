// Large zeroed blocks as anonymous mappings. A block of at least one huge
// page (2 MiB) is mapped with room to spare, trimmed to a huge-page
// boundary and marked for huge pages, which systems that give them only on
// request (transparent huge pages set to madvise) then give. Every page is
// made present and writable at once: a table's hash spreads its records
// over all its pages, so each would be touched anyway, and a page met first
// by a read would cost two faults (the shared zero page, then the copy of
// it when the slot is written) where one call now makes them all
// (bench/table_perftest: the growing table).
#include "platform/large_memory.h"

#include <sys/mman.h>

#include <cstdint>

namespace {

constexpr size_t kHugePage = size_t{2} << 20;

size_t Rounded(size_t bytes, size_t unit) { return (bytes + unit - 1) / unit * unit; }

}  // namespace

void* AllocateZeroedPages(size_t bytes) {
  if (bytes == 0) return nullptr;
  if (bytes < kHugePage) {
    void* block =
        mmap(nullptr, Rounded(bytes, 4096), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    return block == MAP_FAILED ? nullptr : block;
  }
  size_t size = Rounded(bytes, kHugePage);
  void* mapped = mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  uintptr_t start = reinterpret_cast<uintptr_t>(mapped);
  uintptr_t aligned = Rounded(start, kHugePage);
  if (aligned > start) munmap(mapped, aligned - start);
  uintptr_t end = start + size + kHugePage;
  if (end > aligned + size) munmap(reinterpret_cast<void*>(aligned + size), end - (aligned + size));
#if defined(MADV_HUGEPAGE) && !defined(KW_SMALL_PAGES)  // KW_SMALL_PAGES: the perftest without them
  madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);  // only a hint: refused, the pages stay small
#endif
#ifdef MADV_POPULATE_WRITE
  madvise(reinterpret_cast<void*>(aligned), size, MADV_POPULATE_WRITE);  // refused: the pages come at first touch
#endif
  return reinterpret_cast<void*>(aligned);
}

void FreeZeroedPages(void* block, size_t bytes) {
  if (block == nullptr) return;
  munmap(block, bytes < kHugePage ? Rounded(bytes, 4096) : Rounded(bytes, kHugePage));
}
