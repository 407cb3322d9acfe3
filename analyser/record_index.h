// RecordIndex: the record number of each key in a pass's records, so that
// an upsert finds its record without searching them. It grows with the
// number of different keys, never with the number of log lines.
//
// An open-addressing table of small slots, each the key's hash and its
// record number; the key's bytes are the record's own key field, so a lookup
// hashes the key once, a word at a time, and touches one slot or a few
// neighbours and the record it was looking for anyway.
#ifndef KW_ANALYSER_RECORD_INDEX_H_
#define KW_ANALYSER_RECORD_INDEX_H_

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/record_file.h"

// A record held in memory on a cache line of its own, so that finding and
// updating it touches one line, not two.
struct alignas(kRecordSize) HeldRecord {
  RecordBytes bytes;
};

class RecordIndex {
 public:
  static constexpr int32_t kNotFound = -1;

  // Indexes records whose key is the ShortString stored at keyOffset.
  RecordIndex(const std::vector<HeldRecord>* records, int keyOffset);

  // The record number of the key (compared byte for byte), or kNotFound;
  // the hash, when given, is Hash(key).
  int32_t Find(std::string_view key) const { return Find(key, Hash(key)); }
  int32_t Find(std::string_view key, uint32_t hash) const;
  // Adds a record whose key the index does not hold yet.
  void Add(int32_t record);

  static uint32_t Hash(std::string_view key);
  // Ask memory ahead for what a lookup of the hash will read: its first
  // slot, and then the record that slot holds when its hash is the same. A
  // guess that is wrong costs nothing but the fetch; lookups stay exact.
  void PrefetchSlot(uint32_t hash) const;
  void PrefetchRecord(uint32_t hash) const;

 private:
  struct Slot {
    uint32_t hash = 0;
    int32_t record = kNotFound;  // kNotFound: the slot is free
  };

  std::string_view KeyOf(int32_t record) const;
  bool Holds(int32_t record, std::string_view key) const;  // the record's key is key
  // The slot that holds the key, or the free slot where it would go.
  size_t SlotOf(std::string_view key, uint32_t hash) const;
  void Grow();

  const std::vector<HeldRecord>* records_;
  int keyOffset_;
  std::vector<Slot> slots_;  // a power of two in number, at most half in use
  size_t used_ = 0;
};

#endif  // KW_ANALYSER_RECORD_INDEX_H_
