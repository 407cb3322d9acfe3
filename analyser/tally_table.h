// TallyTable: a tally's records while the transfer log is read and the
// reports are made, each in a slot of its own found by its key's hash, and
// the order in which the keys first appeared kept beside them; and
// TallyBatch, which counts a few lines at a time so that their waits for
// memory overlap. The records are written into the scratch files when the
// log has been read, in the order of first appearance, so a line costs an
// update in memory, and the files get exactly the records that upserting
// them one by one would have left there; the reports then read the records
// from the table, never back from the files.
#ifndef KW_ANALYSER_TALLY_TABLE_H_
#define KW_ANALYSER_TALLY_TABLE_H_

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <vector>

#include "analyser/tally_records.h"
#include "analyser/transfer_line.h"
#include "common/failure_cause.h"
#include "common/port.h"
#include "common/record_bytes.h"
#include "platform/dos_file.h"
#include "platform/large_memory.h"

// A record held in memory on a cache line of its own, so that finding and
// updating it touches one line.
struct alignas(kRecordSize) TallyRecord {
  RecordBytes bytes;
};

// The secret words of a table's hash, drawn from its seed.
struct HashKeys {
  static HashKeys FromSeed(uint64_t seed);
  uint64_t word[6];
};

// A seed that the log's writer cannot know, drawn afresh for every table.
uint64_t RandomTallySeed();

// The hash of a key: two rounds of multiplying 64 by 64 bits and folding
// the 128-bit product, each word first mixed with a secret word, so that
// which keys agree in which bits depends on the seed. The two products of
// the first round are independent and overlap.
inline uint64_t FoldedProduct(uint64_t a, uint64_t b) {
  WideProduct product = MultiplyWide(a, b);
  return product.low ^ product.high;
}
inline uint64_t HashKeyWords(const KeyWords& key, const HashKeys& keys) {
  uint64_t low = FoldedProduct(key.w[0] ^ keys.word[0], key.w[1] ^ keys.word[1]);
  uint64_t high = FoldedProduct(key.w[2] ^ keys.word[2], key.w[3] ^ keys.word[3]);
  return FoldedProduct(low ^ keys.word[4], high ^ keys.word[5]);
}

namespace tally_table_internal {

// count zeroed slots that need no writing before use (the system's zero
// pages), aligned to a page, the first oldCount of them those given (which
// are then gone); nullptr, and the slots given kept, when there is no
// memory.
TallyRecord* GrowSlots(TallyRecord* slots, size_t oldCount, size_t count, Pages pages);
void FreeSlots(TallyRecord* slots, size_t count);
// Gives back the order array.
void FreeOrder(uint32_t* order);
// The order array made larger, or nullptr (the old one kept) when there is
// no memory.
uint32_t* ResizeOrder(uint32_t* order, size_t count);

}  // namespace tally_table_internal

// The records of one tally, keyed by the field Key names (UserKey or
// FileKey, transfer_line.h). Open addressing with linear probing over slots
// that are the records themselves: a lookup hashes the line's key in
// registers and compares it with the slot's key field on the cache line it
// has to fetch anyway. At most four slots in five are in use, so that the
// table of 200 000 keys takes 16 MiB. Bytes 60-63 of a record, which are
// zero in both scratch files (a UserTally's calls, a FileTally's reserved
// bytes), hold the slot's tag, and are written as zeros: zero in a free
// slot, else the record's number plus one and, in the top bit, the mark of
// the doubling that last placed it.
//
// Memory is asked of the system without exceptions: when it is refused the
// table stops counting and ok() turns false, for the phase to fail.
template <typename Key>
class TallyTable {
 public:
  // The slots in the pages given (large_memory.h: the perftest weighs huge
  // pages against small ones).
  explicit TallyTable(uint64_t seed = RandomTallySeed(), Pages pages = Pages::kHugeWhereLarge)
      : keys_(HashKeys::FromSeed(seed)), pages_(pages) {}
  ~TallyTable() { Clear(); }
  TallyTable(const TallyTable&) = delete;
  TallyTable& operator=(const TallyTable&) = delete;

  // False once memory was refused; what was counted until then stays.
  bool ok() const { return !failed_; }
  uint64_t Hash(const TransferFields& fields) const { return HashKeyWords(fields.KeyOf<Key>(), keys_); }
  // Asks memory ahead for the slot a lookup of the hash looks at first.
  void Prefetch(uint64_t hash) const {
    if (slots_ != nullptr) PrefetchForReading(&slots_[hash & mask_]);
  }
  // The record of the line's key (whose hash is given), the line's head
  // written over it and its counters kept; for a key not seen yet a new
  // record with the line's head and zero counters. nullptr when there is
  // no memory for a new record.
  RecordBytes* Upsert(const TransferFields& fields, uint64_t hash);
  // The same, the line counted in the record's counters of the lanes
  // without the record being read back (nothing when there is no memory for
  // a new record).
  KW_ALWAYS_INLINE void Count(const TransferFields& fields, uint64_t hash, CounterLanes lanes);
  // The record of the line's key, or nullptr.
  const RecordBytes* Find(const TransferFields& fields) const;

  int32_t size() const { return static_cast<int32_t>(used_); }
  // Record number n (from 0, in the order of first appearance) as the
  // scratch file holds it.
  RecordBytes Record(int32_t n) const { return Written(slots_[order_[static_cast<size_t>(n)]]); }
  // The counter at the offset of every record, in order. The uploads' and
  // the downloads' are taken in one walk over the records, for every report
  // that asks until the next count (the two lists of the top-ten users,
  // then each report, read the same columns).
  std::vector<int32_t> Counters(int offset) const {
    if (offset != kUploadsOffset && offset != kDownloadsOffset) {
      std::vector<int32_t> counters(used_);
      InOrder([&](size_t i, const TallyRecord& slot) { counters[i] = DecodeFixed32(slot.bytes.data() + offset); });
      return counters;
    }
    if (columnsAt_ != probes_ || uploads_.size() != used_) {
      uploads_.resize(used_);
      downloads_.resize(used_);
      InOrder([&](size_t i, const TallyRecord& slot) {
        uploads_[i] = DecodeFixed32(slot.bytes.data() + kUploadsOffset);
        downloads_[i] = DecodeFixed32(slot.bytes.data() + kDownloadsOffset);
      });
      columnsAt_ = probes_;
    }
    return offset == kUploadsOffset ? uploads_ : downloads_;
  }
  // Calls f with every record as the scratch file gets it, in the order of
  // first appearance.
  template <typename F>
  void ForEach(F&& f) const {
    InOrder([&](size_t, const TallyRecord& slot) { f(Written(slot)); });
  }
  // Writes every record, in order, from the start of each file (at most 32
  // of them), recordsPerWrite at a time. False when a write fails.
  static constexpr size_t kRecordsPerWrite = 16384;  // a megabyte
  [[nodiscard]] bool WriteTo(std::span<DosFile* const> files, size_t recordsPerWrite = kRecordsPerWrite) const;
  // Forgets every record and gives the memory back; ok() again.
  void Clear();
  // Slots looked at by lookups so far: with a seed that nobody outside the
  // run knows, one or two per lookup whatever keys the log holds.
  int64_t probes() const { return probes_; }

 private:
  static constexpr size_t kFirstSlots = 1024;
  static constexpr size_t kAhead = 16;  // how many records on a walk asks for memory
  static constexpr uint32_t kMarkBit = uint32_t{1} << 31;
  static constexpr size_t kMostSlots = size_t{1} << 31;  // so that record numbers fit the tag

  static uint32_t Tag(const TallyRecord& slot) {
    uint32_t tag;
    std::memcpy(&tag, slot.bytes.data() + kCallsOffset, sizeof tag);
    return tag;
  }
  static void SetTag(TallyRecord* slot, uint32_t tag) {
    std::memcpy(slot->bytes.data() + kCallsOffset, &tag, sizeof tag);
  }
  static bool InUse(const TallyRecord& slot) { return Tag(slot) != 0; }
  static size_t Number(const TallyRecord& slot) { return (Tag(slot) & ~kMarkBit) - 1; }
  uint32_t TagOf(size_t number) const { return static_cast<uint32_t>(number + 1) | mark_; }
  // While the slots are doubled: a record put in its place in the doubled
  // slots, and one that still waits for it.
  bool Placed(const TallyRecord& slot) const { return InUse(slot) && (Tag(slot) & kMarkBit) == mark_; }
  bool Waiting(const TallyRecord& slot) const { return InUse(slot) && (Tag(slot) & kMarkBit) != mark_; }
  static RecordBytes Written(const TallyRecord& slot) {
    RecordBytes record = slot.bytes;
    std::memset(record.data() + kCallsOffset, 0, sizeof(uint32_t));
    return record;
  }
  // The first free slot from the hash's own on.
  size_t FreeSlot(uint64_t hash) const {
    size_t at = hash & mask_;
    while (InUse(slots_[at])) at = (at + 1) & mask_;
    return at;
  }
  // Calls f with each record's number and slot, in the order of first
  // appearance. The slots lie at random, so each is asked for sixteen
  // records ahead (bench/scratch_perftest).
  template <typename F>
  void InOrder(F&& f) const {
    for (size_t i = 0; i < used_; ++i) {
      if (i + kAhead < used_) PrefetchForReading(&slots_[order_[i + kAhead]]);
      f(i, slots_[order_[i]]);
    }
  }
  // Out of the lookups' line: it runs a few times a run.
  [[nodiscard]] KW_NOINLINE bool Grow();
  // While the slots are doubled: asks memory ahead for what placing the
  // record in the slot will write, the slot as far on in the added half
  // and the record's entry in the order.
  void AskForPlaces(size_t at, size_t oldCount) const {
    PrefetchForWriting(&slots_[at + oldCount]);
    if (InUse(slots_[at])) PrefetchForWriting(&order_[Number(slots_[at])]);
  }
  void PlaceAgain(size_t at);

  HashKeys keys_;
  Pages pages_;
  TallyRecord* slots_ = nullptr;  // a power of two of them, or none yet
  size_t mask_ = 0;               // the number of slots less one
  uint32_t* order_ = nullptr;     // the slot of each record, in order of first appearance
  size_t used_ = 0;
  size_t limit_ = 0;  // records the slots take before they are doubled; the order's size
  uint32_t mark_ = 0;  // kMarkBit or 0, turned at each doubling
  bool failed_ = false;
  int64_t probes_ = 0;
  // The counters' columns, as they were after probes_ was columnsAt_: every
  // count changes it (-1: none taken).
  mutable std::vector<int32_t> uploads_;
  mutable std::vector<int32_t> downloads_;
  mutable int64_t columnsAt_ = -1;
};

using UserTallyTable = TallyTable<UserKey>;
using FileTallyTable = TallyTable<FileKey>;

template <typename Key>
RecordBytes* TallyTable<Key>::Upsert(const TransferFields& fields, uint64_t hash) {
  if (failed_ || (slots_ == nullptr && !Grow())) return nullptr;
  for (size_t at = hash & mask_;; at = (at + 1) & mask_) {
    ++probes_;
    TallyRecord* slot = &slots_[at];
    if (!InUse(*slot)) {
      if (used_ == limit_) {
        if (!Grow()) return nullptr;
        slot = &slots_[at = FreeSlot(hash)];
      }
      fields.StoreRecord(slot->bytes.data(), TagOf(used_));
      order_[used_++] = static_cast<uint32_t>(at);
      return &slot->bytes;
    }
    if (fields.SameKeyAs<Key>(slot->bytes.data())) {
      fields.StoreHead(slot->bytes.data());
      return &slot->bytes;
    }
  }
}

template <typename Key>
KW_ALWAYS_INLINE void TallyTable<Key>::Count(const TransferFields& fields, uint64_t hash, CounterLanes lanes) {
  if (failed_ || (slots_ == nullptr && !Grow())) return;
  for (size_t at = hash & mask_;; at = (at + 1) & mask_) {
    ++probes_;
    TallyRecord* slot = &slots_[at];
    if (!InUse(*slot)) {
      if (used_ == limit_) {
        if (!Grow()) return;
        slot = &slots_[at = FreeSlot(hash)];
      }
      fields.StoreRecordCounting(slot->bytes.data(), TagOf(used_), lanes);
      order_[used_++] = static_cast<uint32_t>(at);
      return;
    }
    if (fields.SameKeyAs<Key>(slot->bytes.data())) {
      fields.StoreHeadCounting(slot->bytes.data(), lanes);
      return;
    }
  }
}

template <typename Key>
const RecordBytes* TallyTable<Key>::Find(const TransferFields& fields) const {
  if (slots_ == nullptr) return nullptr;
  for (size_t at = Hash(fields) & mask_; InUse(slots_[at]); at = (at + 1) & mask_) {
    if (fields.SameKeyAs<Key>(slots_[at].bytes.data())) return &slots_[at].bytes;
  }
  return nullptr;
}

// Twice the slots: the records stay where they were, the slots added are
// new, and each record is then put in its place among the doubled slots,
// from the first slot on. Both the slots read and those written move
// forward through memory (a record goes to a slot near its old one or near
// the same place in the added half, which is asked for sixteen slots
// ahead), and the slots added are the only new memory (bench/table_perftest:
// the growing table).
template <typename Key>
bool TallyTable<Key>::Grow() {
  size_t oldCount = slots_ == nullptr ? 0 : mask_ + 1;
  size_t count = oldCount == 0 ? kFirstSlots : 2 * oldCount;
  size_t limit = count / 5 * 4;
  uint32_t* order = count > kMostSlots ? nullptr : tally_table_internal::ResizeOrder(order_, limit);
  TallyRecord* slots = order == nullptr ? nullptr : tally_table_internal::GrowSlots(slots_, oldCount, count, pages_);
  if (order != nullptr) order_ = order;  // larger, and still the order of the records as they are
  if (slots == nullptr) {
    failed_ = true;
    return false;
  }
  slots_ = slots;
  mask_ = count - 1;
  limit_ = limit;
  mark_ ^= kMarkBit;
  for (size_t at = 0; at < oldCount; ++at) {
    if (at + kAhead < oldCount) AskForPlaces(at + kAhead, oldCount);
    PlaceAgain(at);
  }
  return true;
}

// Puts the slot's record where the doubled slots look for it: in the first
// slot from its hash's own that holds no placed record. When that slot
// held a record still waiting, the two change places and the one now here
// is placed next, until this slot is free or holds a placed record. Placed
// records are never moved again, so each stays behind an unbroken run of
// placed records from its hash's own slot, where a lookup finds it.
template <typename Key>
void TallyTable<Key>::PlaceAgain(size_t at) {
  while (Waiting(slots_[at])) {
    TallyRecord& slot = slots_[at];
    size_t to = HashKeyWords(KeyOfRecord<Key>(slot.bytes.data()), keys_) & mask_;
    while (Placed(slots_[to])) to = (to + 1) & mask_;
    SetTag(&slot, Tag(slot) ^ kMarkBit);
    if (to == at) return;
    TallyRecord& target = slots_[to];
    order_[Number(slot)] = static_cast<uint32_t>(to);
    if (!InUse(target)) {
      target = slot;
      SetTag(&slot, 0);  // free; its other bytes are written before it is used again
      return;
    }
    std::swap(slot, target);
  }
}

// Each buffer of records goes to every file; a file whose write failed
// gets no more, the others go on to the end. The writes are of a megabyte:
// the system then keeps the file in larger pieces of memory, which cost it
// less to fill and, when the file is deleted, to give back
// (bench/scratch_perftest: 45.4 against 64.8 ns per record for writes of
// 32 KiB, with 100 000 users; writes of 4 MiB cost the same as of one). No
// memory for the buffer fails every file.
template <typename Key>
bool TallyTable<Key>::WriteTo(std::span<DosFile* const> files, size_t recordsPerWrite) const {
  if (used_ == 0) return true;
  const size_t perWrite = std::max<size_t>(recordsPerWrite, 1);
  std::unique_ptr<RecordBytes[]> buffer(new (std::nothrow) RecordBytes[std::min(used_, perWrite)]);
  if (buffer == nullptr) {
    NoteNoMemory();
    return false;
  }
  uint32_t failed = 0;  // a bit for each file whose write failed
  FirstFailure first;
  auto failedOn = [&](size_t f) {
    failed |= 1u << f;
    first.Keep();
  };
  for (size_t f = 0; f < files.size(); ++f) {
    if (!files[f]->Seek(0)) failedOn(f);
  }
  size_t held = 0;
  auto writeHeld = [&] {
    for (size_t f = 0; f < files.size(); ++f) {
      if ((failed & (1u << f)) == 0 && !files[f]->Write(buffer.get(), held * sizeof(RecordBytes))) failedOn(f);
    }
    held = 0;
  };
  ForEach([&](const RecordBytes& record) {
    buffer[held++] = record;
    if (held == perWrite) writeHeld();
  });
  if (held > 0) writeHeld();
  return first.Result();
}

template <typename Key>
void TallyTable<Key>::Clear() {
  if (slots_ != nullptr) tally_table_internal::FreeSlots(slots_, mask_ + 1);
  tally_table_internal::FreeOrder(order_);
  slots_ = nullptr;
  order_ = nullptr;
  mask_ = 0;
  used_ = 0;
  limit_ = 0;
  failed_ = false;
  std::vector<int32_t>().swap(uploads_);
  std::vector<int32_t>().swap(downloads_);
  columnsAt_ = -1;
}

// TallyBatch: the counted lines of a tally, each counted a few lines after
// it was read. With many different users or files a line's count waits on
// memory for its slot; the slot is asked for when the line comes in and the
// line counted sixteen lines later, when the slot has mostly arrived, so
// that the waits overlap instead of adding up (bench/table_perftest: 24.0
// against 36.1 ns per line with 100 000 users, 18.2 against 23.0 with
// 1 000). The
// lines are still counted one by one, in the order of the log.
template <typename Key, void (*Count)(const TransferFields&, uint64_t, TallyTable<Key>*)>
class TallyBatch {
 public:
  explicit TallyBatch(TallyTable<Key>* tally) : tally_(tally) {}

  // Takes a line to count under its key, and counts the one taken sixteen
  // lines before.
  void Add(const TransferFields& fields) {
    Line& line = lines_[next_++ % kLines];
    if (held_ == kLines) {
      Count(line.fields, line.hash, tally_);
    } else {
      ++held_;
    }
    line.fields = fields;
    line.hash = tally_->Hash(fields);
    tally_->Prefetch(line.hash);
  }
  // Counts the lines in hand.
  void Run() {
    for (size_t i = next_ - held_; i != next_; ++i) {
      const Line& line = lines_[i % kLines];
      Count(line.fields, line.hash, tally_);
    }
    held_ = 0;
  }

 private:
  struct Line {
    TransferFields fields;
    uint64_t hash;
  };
  static constexpr size_t kLines = 16;

  TallyTable<Key>* tally_;
  std::array<Line, kLines> lines_;
  size_t next_ = 0;  // lines taken so far
  size_t held_ = 0;  // lines taken but not counted yet
};

#endif  // KW_ANALYSER_TALLY_TABLE_H_
