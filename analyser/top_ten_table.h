// TopTenTable: the up to ten users chosen for one top-ten report, into which
// the caller-log scan counts their calls.
#ifndef KW_ANALYSER_TOP_TEN_TABLE_H_
#define KW_ANALYSER_TOP_TEN_TABLE_H_

#include <array>
#include <cstdint>

#include "analyser/tally_records.h"

struct TopTenTable {
  static constexpr int kCapacity = 10;

  // Entries are numbered from 1: entry i is entries[i - 1].
  UserTally& Entry(int i) { return entries[static_cast<size_t>(i - 1)]; }
  const UserTally& Entry(int i) const { return entries[static_cast<size_t>(i - 1)]; }

  uint8_t count = 0;  // entries in use, 0 to 10
  std::array<UserTally, kCapacity> entries;
};

#endif  // KW_ANALYSER_TOP_TEN_TABLE_H_
