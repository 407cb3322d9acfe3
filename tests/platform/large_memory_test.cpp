// Large zeroed blocks: a grown block keeps its bytes and is zero behind
// them, at sizes of small pages, from small to huge ones and between huge
// ones (which Linux moves instead of copying), and the grown block is whole
// and writable to its end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/large_memory.h"

namespace {

constexpr size_t kMiB = size_t{1} << 20;

uint8_t Pattern(size_t at) { return static_cast<uint8_t>(at * 131 + at / 4096 + 1); }

TEST(LargeMemory, AGrownBlockKeepsItsBytesAndIsZeroBehindThem) {
  struct Growth {
    size_t bytes;
    size_t newBytes;
  };
  const Growth growths[] = {
      {64 * 1024, 128 * 1024},  // small pages
      {kMiB, 2 * kMiB},         // small pages to huge ones
      {2 * kMiB, 4 * kMiB},     // huge pages, moved
      {4 * kMiB, 8 * kMiB},
      {3 * kMiB + 64, 5 * kMiB},  // sizes between huge pages
  };
  for (const Growth& growth : growths) {
    SCOPED_TRACE(growth.bytes);
    auto* block = static_cast<uint8_t*>(AllocateZeroedPages(growth.bytes));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 4096, 0u);
    ASSERT_TRUE(std::all_of(block, block + growth.bytes, [](uint8_t b) { return b == 0; }));
    for (size_t at = 0; at < growth.bytes; ++at) block[at] = Pattern(at);

    auto* grown = static_cast<uint8_t*>(GrowZeroedPages(block, growth.bytes, growth.newBytes));
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(grown) % 4096, 0u);
    size_t wrong = 0;
    for (size_t at = 0; at < growth.bytes; ++at) wrong += grown[at] != Pattern(at);
    EXPECT_EQ(wrong, 0u) << "bytes kept";
    EXPECT_TRUE(std::all_of(grown + growth.bytes, grown + growth.newBytes, [](uint8_t b) { return b == 0; }));
    std::memset(grown, 0xA5, growth.newBytes);
    FreeZeroedPages(grown, growth.newBytes);
  }
}

TEST(LargeMemory, ANullBlockGrowsIntoANewOne) {
  auto* grown = static_cast<uint8_t*>(GrowZeroedPages(nullptr, 0, 3 * kMiB));
  ASSERT_NE(grown, nullptr);
  EXPECT_TRUE(std::all_of(grown, grown + 3 * kMiB, [](uint8_t b) { return b == 0; }));
  FreeZeroedPages(grown, 3 * kMiB);
}

}  // namespace
