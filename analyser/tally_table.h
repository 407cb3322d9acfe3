// TallyTable: a tally's records while the transfer log is read, in the order
// of each key's first line, found by key through an index; and TallyBatch,
// which counts a few lines at a time so that their waits for memory overlap.
// The records are written into the scratch files when the log has been read,
// so a line costs an update in memory, and the files get exactly the records
// that upserting them one by one would have left there.
#ifndef KW_ANALYSER_TALLY_TABLE_H_
#define KW_ANALYSER_TALLY_TABLE_H_

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "analyser/transfer_line.h"
#include "platform/record_file.h"

// A record held in memory on a cache line of its own, so that finding and
// updating it touches one line, not two.
struct alignas(kRecordSize) TallyRecord {
  RecordBytes bytes;
};

// The secret words of a table's hash, drawn from its seed.
struct HashKeys {
  static HashKeys FromSeed(uint64_t seed);
  uint64_t word[6];
};

// The hash of a key given as four words: two rounds of multiplying 64 by 64
// bits and folding the 128-bit product, each word first mixed with a secret
// word, so that which keys agree in which bits depends on the seed. The two
// products of the first round are independent and overlap.
inline uint64_t FoldedProduct(uint64_t a, uint64_t b) {
  __extension__ using Wide = unsigned __int128;
  Wide product = static_cast<Wide>(a) * b;
  return static_cast<uint64_t>(product) ^ static_cast<uint64_t>(product >> 64);
}
inline uint64_t HashKeyWords(uint64_t w0, uint64_t w1, uint64_t w2, uint64_t w3, const HashKeys& keys) {
  uint64_t low = FoldedProduct(w0 ^ keys.word[0], w1 ^ keys.word[1]);
  uint64_t high = FoldedProduct(w2 ^ keys.word[2], w3 ^ keys.word[3]);
  return FoldedProduct(low ^ keys.word[4], high ^ keys.word[5]);
}

// RecordIndex: the record number of each key in a tally's records, so that
// an upsert finds its record without searching them. It grows with the
// number of different keys, never with the number of log lines. An
// open-addressing table of small slots, each the key's hash and its record
// number; the key's bytes are the record's own key field, so a lookup
// hashes the key once, a word at a time, and touches one slot or a few
// neighbours and the record it was looking for anyway.
class RecordIndex {
 public:
  static constexpr int32_t kNotFound = -1;

  // Indexes records whose key is the ShortString stored at keyOffset; the
  // hash of a key depends on the seed.
  RecordIndex(const std::vector<TallyRecord>* records, int keyOffset, uint64_t seed);

  // The record number of the key (compared byte for byte), or kNotFound;
  // the hash, when given, is Hash(key).
  int32_t Find(std::string_view key) const { return Find(key, Hash(key)); }
  int32_t Find(std::string_view key, uint32_t hash) const;
  // Adds a record whose key the index does not hold yet.
  void Add(int32_t record);
  // Forgets every key.
  void Clear();

  uint32_t Hash(std::string_view key) const;
  // Slots looked at by the lookups so far: with a seed that nobody outside
  // the run knows, about one per lookup whatever keys the log holds.
  int64_t probes() const { return probes_; }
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

  const std::vector<TallyRecord>* records_;
  int keyOffset_;
  HashKeys keys_;
  std::vector<Slot> slots_;  // a power of two in number, at most half in use
  size_t used_ = 0;
  mutable int64_t probes_ = 0;
};

class TallyTable {
 public:
  // Records whose key is the ShortString stored at keyOffset. The keys are
  // hashed with a seed drawn afresh for every table, so that no log can be
  // written whose names all fall on the same slots; a test may fix it.
  explicit TallyTable(int keyOffset, uint64_t seed = RandomSeed())
      : keyOffset_(keyOffset), index_(&records_, keyOffset, seed) {}
  static uint64_t RandomSeed();
  TallyTable(const TallyTable&) = delete;
  TallyTable& operator=(const TallyTable&) = delete;

  // The record of the key, or nullptr for a key not seen yet; the hash,
  // when given, is Hash(key).
  RecordBytes* Find(std::string_view key) { return Find(key, Hash(key)); }
  RecordBytes* Find(std::string_view key, uint32_t hash);
  uint32_t Hash(std::string_view key) const { return index_.Hash(key); }
  int64_t probes() const { return index_.probes(); }
  // See RecordIndex: fetching ahead what a lookup of the hash will read.
  void PrefetchSlot(uint32_t hash) const { index_.PrefetchSlot(hash); }
  void PrefetchRecord(uint32_t hash) const { index_.PrefetchRecord(hash); }
  // Appends the record of a key not seen yet.
  RecordBytes* Append(const RecordBytes& record);
  int32_t size() const { return static_cast<int32_t>(records_.size()); }
  // The key of a record or of a line's fields: the ShortString at the
  // table's key offset.
  std::string_view KeyOf(const RecordBytes& record) const {
    const uint8_t* field = record.data() + keyOffset_;
    return std::string_view(reinterpret_cast<const char*>(field + 1), field[0]);
  }
  // Calls f with every record, in order.
  template <typename F>
  void ForEach(F&& f) {
    for (TallyRecord& record : records_) f(&record.bytes);
  }

  // Writes every record, in order, from record 0 of the open file. False
  // when a write fails.
  [[nodiscard]] bool WriteTo(RecordFile* file) const;
  // Gives the records' memory back.
  void Clear();

 private:
  int keyOffset_;
  std::vector<TallyRecord> records_;
  RecordIndex index_;
};

// TallyBatch: the counted lines of a tally, gathered a few at a time before
// they are counted. With many different users or files a line's count waits
// on memory twice, for its index slot and then for its record; with sixteen
// lines in hand the slots of all of them are asked for at once, then their
// records, so that the waits overlap instead of adding up. The lines are
// still counted one by one, in the order of the log.
class TallyBatch {
 public:
  // Counts one line into the table; hash is the hash of its key.
  using Upsert = void (*)(const TransferFields& fields, uint32_t hash, TallyTable* tally);

  TallyBatch(TallyTable* tally, Upsert upsert) : tally_(tally), upsert_(upsert) {}

  // Where the next line's fields are taken, so they need no copy; a line
  // that is not added leaves the place to the next.
  TransferFields* Fields() { return &lines_[static_cast<size_t>(count_)].fields; }
  // Takes the line whose fields stand in Fields(), to count under its key
  // (the field the table is keyed by); counts the lines in hand when there
  // are enough.
  void Add();
  // Counts the lines in hand.
  void Run();

 private:
  struct Line {
    TransferFields fields;
    uint32_t hash;
  };
  static constexpr int kLines = 16;

  TallyTable* tally_;
  Upsert upsert_;
  std::array<Line, kLines> lines_;
  int count_ = 0;
};

#endif  // KW_ANALYSER_TALLY_TABLE_H_
