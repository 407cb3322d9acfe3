// The in-memory index of a pass's records by their keys.
#include "analyser/record_index.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;  // 2^64 / golden ratio, odd
constexpr size_t kFirstSlots = 1024;

uint64_t Mix(uint64_t h) {
  h ^= h >> 32;
  h *= kMultiplier;
  return h ^ (h >> 29);
}

}  // namespace

RecordIndex::RecordIndex(const std::vector<HeldRecord>* records, int keyOffset)
    : records_(records), keyOffset_(keyOffset) {}

// Eight bytes at a time; the last, partial word is padded with zeros, and
// the length is hashed in so that padding cannot make two keys alike. The
// high half of the last mix is the best mixed.
uint32_t RecordIndex::Hash(std::string_view key) {
  uint64_t h = (key.size() + 1) * kMultiplier;
  size_t at = 0;
  for (; at + 8 <= key.size(); at += 8) {
    uint64_t word;
    std::memcpy(&word, key.data() + at, 8);
    h = Mix(h ^ word);
  }
  uint64_t tail = 0;
  std::memcpy(&tail, key.data() + at, key.size() - at);
  return static_cast<uint32_t>(Mix(h ^ tail) >> 32);
}

std::string_view RecordIndex::KeyOf(int32_t record) const {
  const uint8_t* field = (*records_)[static_cast<size_t>(record)].bytes.data() + keyOffset_;
  return std::string_view(reinterpret_cast<const char*>(field + 1), field[0]);
}

size_t RecordIndex::SlotOf(std::string_view key, uint32_t hash) const {
  size_t mask = slots_.size() - 1;
  for (size_t at = hash & mask;; at = (at + 1) & mask) {
    const Slot& slot = slots_[at];
    if (slot.record == kNotFound || (slot.hash == hash && KeyOf(slot.record) == key)) return at;
  }
}

int32_t RecordIndex::Find(std::string_view key, uint32_t hash) const {
  if (used_ == 0) return kNotFound;
  return slots_[SlotOf(key, hash)].record;
}

void RecordIndex::PrefetchSlot(uint32_t hash) const {
  if (used_ > 0) __builtin_prefetch(&slots_[hash & (slots_.size() - 1)]);
}

// Only the first slot is looked at: at most half the slots are in use, so
// most keys stand there.
void RecordIndex::PrefetchRecord(uint32_t hash) const {
  if (used_ == 0) return;
  const Slot& slot = slots_[hash & (slots_.size() - 1)];
  if (slot.record != kNotFound && slot.hash == hash) __builtin_prefetch(&(*records_)[static_cast<size_t>(slot.record)]);
}

void RecordIndex::Add(int32_t record) {
  if ((used_ + 1) * 2 > slots_.size()) Grow();
  std::string_view key = KeyOf(record);
  uint32_t hash = Hash(key);
  slots_[SlotOf(key, hash)] = Slot{hash, record};
  ++used_;
}

// Doubles the slots and puts every record back in by its kept hash.
void RecordIndex::Grow() {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(std::max(kFirstSlots, old.size() * 2), Slot{});
  size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (slot.record == kNotFound) continue;
    size_t at = slot.hash & mask;
    while (slots_[at].record != kNotFound) at = (at + 1) & mask;
    slots_[at] = slot;
  }
}
