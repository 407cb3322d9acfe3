// The ideal tally's hash tables: open addressing with linear probing over
// slots that hold the key and its counters together, so that a lookup
// touches the one cache line it has to fetch anyway. A user's slot is a
// cache line (the 32-byte key, then its counters); a file's is half of one
// (the 16-byte key, then its count), aligned so that it never straddles
// two. A key is its upper-cased characters with zeros behind and its length
// in its last byte, so an all-zero key marks a free slot and keys of
// different lengths never match. At most half the slots are in use.
//
// Each slot keeps the number of its key's first appearance, so the records
// can be put in that order for the ranking without an order array kept up
// while the log is read. The hash is of fixed keys: this is a measuring
// tool that reads the bench boards, not logs of unknown origin.
#ifndef KW_BENCH_IDEAL_SLOT_TABLE_H_
#define KW_BENCH_IDEAL_SLOT_TABLE_H_

#include <immintrin.h>
#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// A user's slot: the name (at most 25 characters) and its length in the
// key's byte 31.
struct alignas(64) UserSlot {
  using Key = __m256i;
  static constexpr int kLengthByte = 31;
  uint8_t key[32];
  uint32_t uploads;
  uint32_t downloads;
  uint32_t order;
  uint8_t unused[20];
};
static_assert(sizeof(UserSlot) == 64);

// A file's slot: the 12 columns of the name and their count, 12, in byte 15.
struct alignas(32) FileSlot {
  using Key = __m128i;
  static constexpr int kLengthByte = 15;
  uint8_t key[16];
  uint32_t downloads;
  uint32_t order;
  uint8_t unused[8];
};
static_assert(sizeof(FileSlot) == 32);

namespace slot_table_internal {

inline uint64_t FoldedProduct(uint64_t a, uint64_t b) {
  __extension__ using Wide = unsigned __int128;
  Wide product = static_cast<Wide>(a) * b;
  return static_cast<uint64_t>(product) ^ static_cast<uint64_t>(product >> 64);
}

inline bool SameKey(const UserSlot& slot, __m256i key) {
  __m256i stored = _mm256_load_si256(reinterpret_cast<const __m256i*>(slot.key));
  return _mm256_movemask_epi8(_mm256_cmpeq_epi8(stored, key)) == -1;
}
inline bool SameKey(const FileSlot& slot, __m128i key) {
  __m128i stored = _mm_load_si128(reinterpret_cast<const __m128i*>(slot.key));
  return _mm_movemask_epi8(_mm_cmpeq_epi8(stored, key)) == 0xFFFF;
}
inline void StoreKey(UserSlot* slot, __m256i key) { _mm256_store_si256(reinterpret_cast<__m256i*>(slot->key), key); }
inline void StoreKey(FileSlot* slot, __m128i key) { _mm_store_si128(reinterpret_cast<__m128i*>(slot->key), key); }
inline __m256i LoadKey(const UserSlot& slot) { return _mm256_load_si256(reinterpret_cast<const __m256i*>(slot.key)); }
inline __m128i LoadKey(const FileSlot& slot) { return _mm_load_si128(reinterpret_cast<const __m128i*>(slot.key)); }

// Two rounds of folded 64 x 64-bit products over the key's words.
inline uint64_t HashKey(__m256i key) {
  __m128i low = _mm256_castsi256_si128(key);
  __m128i high = _mm256_extracti128_si256(key, 1);
  uint64_t a = FoldedProduct(static_cast<uint64_t>(_mm_cvtsi128_si64(low)) ^ 0x9E3779B97F4A7C15ull,
                             static_cast<uint64_t>(_mm_extract_epi64(low, 1)) ^ 0xBF58476D1CE4E5B9ull);
  uint64_t b = FoldedProduct(static_cast<uint64_t>(_mm_cvtsi128_si64(high)) ^ 0x94D049BB133111EBull,
                             static_cast<uint64_t>(_mm_extract_epi64(high, 1)) ^ 0xD6E8FEB86659FD93ull);
  return FoldedProduct(a ^ 0xA0761D6478BD642Full, b ^ 0xE7037ED1A0B428DBull);
}
inline uint64_t HashKey(__m128i key) {
  uint64_t a = FoldedProduct(static_cast<uint64_t>(_mm_cvtsi128_si64(key)) ^ 0x9E3779B97F4A7C15ull,
                             static_cast<uint64_t>(_mm_extract_epi64(key, 1)) ^ 0xBF58476D1CE4E5B9ull);
  return FoldedProduct(a ^ 0xA0761D6478BD642Full, 0xE7037ED1A0B428DBull);
}

// Zeroed slots from the system, in huge pages where the system gives them,
// so that the lookups cost no page walks.
inline void* AllocateZeroed(size_t bytes) {
  void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED) return nullptr;
  if (bytes >= (size_t{2} << 20)) madvise(block, bytes, MADV_HUGEPAGE);  // a hint only
  return block;
}

}  // namespace slot_table_internal

template <typename Slot>
class SlotTable {
 public:
  using Key = typename Slot::Key;

  SlotTable() { Resize(kFirstSlots); }
  ~SlotTable() { munmap(slots_, (mask_ + 1) * sizeof(Slot)); }
  SlotTable(const SlotTable&) = delete;
  SlotTable& operator=(const SlotTable&) = delete;

  static uint64_t Hash(Key key) { return slot_table_internal::HashKey(key); }
  void Prefetch(uint64_t hash) const { _mm_prefetch(reinterpret_cast<const char*>(&slots_[hash & mask_]), _MM_HINT_T0); }

  // The key's slot, taken for it with zero counters when it is new. The
  // slot stays valid until the next call.
  Slot* Upsert(Key key, uint64_t hash) {
    if (used_ == limit_) Resize(2 * (mask_ + 1));
    for (size_t at = hash & mask_;; at = (at + 1) & mask_) {
      Slot* slot = &slots_[at];
      if (slot_table_internal::SameKey(*slot, key)) return slot;
      if (slot->key[Slot::kLengthByte] == 0) {
        slot_table_internal::StoreKey(slot, key);
        slot->order = static_cast<uint32_t>(used_++);
        return slot;
      }
    }
  }

  size_t size() const { return used_; }
  // Calls f with every slot in use, in no particular order.
  template <typename F>
  void ForEach(F&& f) const {
    for (size_t i = 0; i <= mask_; ++i) {
      if (slots_[i].key[Slot::kLengthByte] != 0) f(slots_[i]);
    }
  }

 private:
  static constexpr size_t kFirstSlots = 4096;

  void Resize(size_t count) {
    Slot* old = slots_;
    size_t oldCount = old == nullptr ? 0 : mask_ + 1;
    slots_ = static_cast<Slot*>(slot_table_internal::AllocateZeroed(count * sizeof(Slot)));
    if (slots_ == nullptr) {
      std::fputs("ideal_tally: no memory for the tally\n", stderr);
      std::exit(1);
    }
    mask_ = count - 1;
    limit_ = count / 2;
    for (size_t i = 0; i < oldCount; ++i) {
      if (old[i].key[Slot::kLengthByte] == 0) continue;
      size_t at = Hash(slot_table_internal::LoadKey(old[i])) & mask_;
      while (slots_[at].key[Slot::kLengthByte] != 0) at = (at + 1) & mask_;
      slots_[at] = old[i];
    }
    if (old != nullptr) munmap(old, oldCount * sizeof(Slot));
  }

  Slot* slots_ = nullptr;
  size_t mask_ = 0;
  size_t used_ = 0;
  size_t limit_ = 0;
};

#endif  // KW_BENCH_IDEAL_SLOT_TABLE_H_
