// The inline comparison of a name's bytes, at every length it takes and
// with a difference at every place.
#include <gtest/gtest.h>

#include <string>

#include "analyser/name_bytes.h"

namespace {

TEST(NameBytes, EveryLengthComparesExactly) {
  const std::string source = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";
  for (size_t count = 0; count <= 32; ++count) {
    std::string copy = "." + source + "..";
    EXPECT_TRUE(SameNameBytes(&copy[1], source.data(), count)) << count;
    for (size_t at = 0; at < count; ++at) {
      std::string other = source;
      other[at] = '*';
      EXPECT_FALSE(SameNameBytes(other.data(), source.data(), count)) << count << " at " << at;
    }
  }
}

}  // namespace
