// TallyTable: a tally pass's records while the pass reads the log, in the
// order of each key's first line, found by key through a RecordIndex. The
// pass writes them into its scratch files when the log has been read, so a
// line costs an update in memory, and the files get exactly the records
// that upserting them one by one would have left there.
#ifndef KW_ANALYSER_TALLY_TABLE_H_
#define KW_ANALYSER_TALLY_TABLE_H_

#include <cstdint>
#include <string_view>
#include <vector>

#include "analyser/record_index.h"
#include "platform/record_file.h"

class TallyTable {
 public:
  // Records whose key is the ShortString stored at keyOffset.
  explicit TallyTable(int keyOffset) : index_(&records_, keyOffset) {}
  TallyTable(const TallyTable&) = delete;
  TallyTable& operator=(const TallyTable&) = delete;

  // The record of the key, or nullptr for a key not seen yet; the hash,
  // when given, is Hash(key).
  RecordBytes* Find(std::string_view key) { return Find(key, Hash(key)); }
  RecordBytes* Find(std::string_view key, uint32_t hash);
  static uint32_t Hash(std::string_view key) { return RecordIndex::Hash(key); }
  // See RecordIndex: fetching ahead what a lookup of the hash will read.
  void PrefetchSlot(uint32_t hash) const { index_.PrefetchSlot(hash); }
  void PrefetchRecord(uint32_t hash) const { index_.PrefetchRecord(hash); }
  // Appends the record of a key not seen yet.
  RecordBytes* Append(const RecordBytes& record);
  int32_t size() const { return static_cast<int32_t>(records_.size()); }
  // Calls f with every record, in order.
  template <typename F>
  void ForEach(F&& f) {
    for (HeldRecord& record : records_) f(&record.bytes);
  }

  // Writes every record, in order, from record 0 of the open file. False
  // when a write fails.
  bool WriteTo(RecordFile* file) const;

 private:
  std::vector<HeldRecord> records_;
  RecordIndex index_;
};

#endif  // KW_ANALYSER_TALLY_TABLE_H_
