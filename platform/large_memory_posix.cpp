// Large zeroed blocks as anonymous mappings. A block of at least one huge
// page (2 MiB) is mapped with room to spare, trimmed to a huge-page
// boundary and marked for huge pages, which systems that give them only on
// request (transparent huge pages set to madvise) then give. Every page is
// made present and writable at once: a table's hash spreads its records
// over all its pages, so each would be touched anyway, and a page met first
// by a read would cost two faults (the shared zero page, then the copy of
// it when the slot is written) where one call now makes them all
// (bench/table_perftest: the growing table).
//
// A large block grows by moving its pages to the new place, not by copying
// them: only the pages added are new memory, which the system has to clear
// (and a virtual machine's host, often, to back), so a table doubled from
// small to large costs its final size in new pages instead of twice that.
#include "platform/large_memory.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstring>

namespace {

constexpr size_t kHugePage = size_t{2} << 20;

size_t Rounded(size_t bytes, size_t unit) { return (bytes + unit - 1) / unit * unit; }

// What a block of bytes takes: whole pages, whole huge pages from one on.
size_t MappedSize(size_t bytes) { return Rounded(bytes, bytes < kHugePage ? 4096 : kHugePage); }

// size bytes (whole huge pages) of new, not yet present memory at a
// huge-page boundary, or nullptr.
char* MapAligned(size_t size) {
  void* mapped = mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  uintptr_t start = reinterpret_cast<uintptr_t>(mapped);
  uintptr_t aligned = Rounded(start, kHugePage);
  if (aligned > start) munmap(mapped, aligned - start);
  uintptr_t end = start + size + kHugePage;
  if (end > aligned + size) munmap(reinterpret_cast<void*>(aligned + size), end - (aligned + size));
  return reinterpret_cast<char*>(aligned);
}

// Asks for huge pages over the whole block and makes its pages from
// `from` on present and writable.
void PrepareLarge(char* block, size_t size, size_t from, Pages pages) {
#if defined(MADV_HUGEPAGE)
  if (pages == Pages::kHugeWhereLarge) madvise(block, size, MADV_HUGEPAGE);  // only a hint: refused, the pages stay small
#else
  (void)pages;
#endif
#ifdef MADV_POPULATE_WRITE
  madvise(block + from, size - from, MADV_POPULATE_WRITE);  // refused: the pages come at first touch
#else
  (void)from;
#endif
}

}  // namespace

void* AllocateZeroedPages(size_t bytes, Pages pages) {
  if (bytes == 0) return nullptr;
  size_t size = MappedSize(bytes);
  if (bytes < kHugePage) {
    void* block = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    return block == MAP_FAILED ? nullptr : block;
  }
  char* block = MapAligned(size);
  if (block != nullptr) PrepareLarge(block, size, 0, pages);
  return block;
}

// A block of small pages is copied, so that the grown block is in huge
// pages from its start; a large one is moved.
void* GrowZeroedPages(void* block, size_t bytes, size_t newBytes, Pages pages) {
  if (block == nullptr) return AllocateZeroedPages(newBytes, pages);
  size_t oldSize = MappedSize(bytes);
  size_t size = MappedSize(newBytes);
#ifdef MREMAP_FIXED
  if (oldSize >= kHugePage) {
    char* grown = MapAligned(size);
    if (grown == nullptr) return nullptr;
    if (mremap(block, oldSize, oldSize, MREMAP_MAYMOVE | MREMAP_FIXED, grown) == MAP_FAILED) {
      munmap(grown, size);
      return nullptr;
    }
    PrepareLarge(grown, size, oldSize, pages);
    return grown;
  }
#endif
  void* grown = AllocateZeroedPages(newBytes, pages);
  if (grown == nullptr) return nullptr;
  std::memcpy(grown, block, bytes);
  FreeZeroedPages(block, bytes);
  return grown;
}

void FreeZeroedPages(void* block, size_t bytes) {
  if (block == nullptr) return;
  munmap(block, MappedSize(bytes));
}
