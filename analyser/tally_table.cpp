// The in-memory tallies: the index of a tally's records by their keys, the
// records and their way into a scratch file, and the batches.
#include "analyser/tally_table.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>

#include "analyser/name_bytes.h"
#include "platform/code_page.h"

namespace {

constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;  // 2^64 / golden ratio, odd
constexpr size_t kFirstSlots = 1024;

uint64_t Mix(uint64_t h) {
  h ^= h >> 32;
  h *= kMultiplier;
  return h ^ (h >> 29);
}

uint64_t Word(const char* bytes) {
  uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

}  // namespace

RecordIndex::RecordIndex(const std::vector<TallyRecord>* records, int keyOffset, uint64_t seed)
    : records_(records), keyOffset_(keyOffset), keys_(HashKeys::FromSeed(seed)) {}

HashKeys HashKeys::FromSeed(uint64_t seed) {
  HashKeys keys;
  for (uint64_t& key : keys.word) {
    seed += kMultiplier;  // splitmix64
    uint64_t z = seed;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    key = z ^ (z >> 31);
  }
  return keys;
}

// A seed the log's writer cannot know: from the system's random source,
// else from the clock and where the program was loaded.
uint64_t TallyTable::RandomSeed() {
  uint64_t seed = 0;
  try {
    std::random_device source;
    seed = (static_cast<uint64_t>(source()) << 32) ^ source();
  } catch (...) {  // no random source: the fallback below still differs per run
  }
  seed ^= static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  seed ^= reinterpret_cast<uintptr_t>(&seed);
  return Mix(seed);
}

// The key field as it stands in a record (its length byte, its characters
// and zeros behind), as four words.
uint32_t RecordIndex::Hash(std::string_view key) const {
  char field[32] = {};
  field[0] = static_cast<char>(key.size());
  std::memcpy(field + 1, key.data(), std::min<size_t>(key.size(), 31));
  return static_cast<uint32_t>(HashKeyWords(Word(field), Word(field + 8), Word(field + 16), Word(field + 24), keys_));
}

std::string_view RecordIndex::KeyOf(int32_t record) const {
  const uint8_t* field = (*records_)[static_cast<size_t>(record)].bytes.data() + keyOffset_;
  return std::string_view(reinterpret_cast<const char*>(field + 1), field[0]);
}

bool RecordIndex::Holds(int32_t record, std::string_view key) const {
  std::string_view held = KeyOf(record);
  return held.size() == key.size() && SameNameBytes(held.data(), key.data(), key.size());
}

size_t RecordIndex::SlotOf(std::string_view key, uint32_t hash) const {
  size_t mask = slots_.size() - 1;
  for (size_t at = hash & mask;; at = (at + 1) & mask) {
    const Slot& slot = slots_[at];
    ++probes_;
    if (slot.record == kNotFound || (slot.hash == hash && Holds(slot.record, key))) return at;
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

void RecordIndex::Clear() {
  slots_.clear();
  slots_.shrink_to_fit();
  used_ = 0;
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

RecordBytes* TallyTable::Find(std::string_view key, uint32_t hash) {
  int32_t record = index_.Find(key, hash);
  return record == RecordIndex::kNotFound ? nullptr : &records_[static_cast<size_t>(record)].bytes;
}

RecordBytes* TallyTable::Append(const RecordBytes& record) {
  records_.push_back(TallyRecord{record});
  index_.Add(size() - 1);
  return &records_.back().bytes;
}

void TallyTable::Clear() {
  records_.clear();
  records_.shrink_to_fit();
  index_.Clear();
}

bool TallyTable::WriteTo(RecordFile* file) const {
  if (records_.empty()) return true;
  bool ok = file->Seek(0);
  for (const TallyRecord& record : records_) {
    if (!file->Write(record.bytes)) ok = false;
  }
  return ok;
}

void TallyBatch::Add() {
  Line& line = lines_[static_cast<size_t>(count_++)];
  line.hash = tally_->Hash(tally_->KeyOf(line.fields.head));
  tally_->PrefetchSlot(line.hash);
  if (count_ == kLines) Run();
}

void TallyBatch::Run() {
  for (int i = 0; i < count_; ++i) tally_->PrefetchRecord(lines_[static_cast<size_t>(i)].hash);
  for (int i = 0; i < count_; ++i) {
    const Line& line = lines_[static_cast<size_t>(i)];
    upsert_(line.fields, line.hash, tally_);
  }
  count_ = 0;
}
