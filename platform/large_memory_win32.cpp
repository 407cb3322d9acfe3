// Large zeroed blocks on Windows: VirtualAlloc gives whole pages, zeroed,
// and a refusal as a null pointer. Huge pages need a privilege a board's
// account seldom has, so the pages stay small.
#include "platform/large_memory.h"

#include <windows.h>

#include <cstring>

void* AllocateZeroedPages(size_t bytes, Pages) {
  if (bytes == 0) return nullptr;
  return VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

// Copied: the pages after a block are seldom free to extend it into.
void* GrowZeroedPages(void* block, size_t bytes, size_t newBytes, Pages) {
  if (block == nullptr) return AllocateZeroedPages(newBytes);
  void* grown = AllocateZeroedPages(newBytes);
  if (grown == nullptr) return nullptr;
  std::memcpy(grown, block, bytes);
  FreeZeroedPages(block, bytes);
  return grown;
}

void FreeZeroedPages(void* block, size_t) {
  if (block != nullptr) VirtualFree(block, 0, MEM_RELEASE);
}
