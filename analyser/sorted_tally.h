// A tally as a report reads it: the records the tally holds in its scratch
// file's order, the order the report's sort puts them in, and the scratch
// file's handle. The records are read from the tally, never back from the
// file, so a report costs no copy of the file in memory; the file is
// written again only when it stays after the report, sorted as far as the
// sort went.
#ifndef KW_ANALYSER_SORTED_TALLY_H_
#define KW_ANALYSER_SORTED_TALLY_H_

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "analyser/exchange_sort.h"
#include "analyser/tally_table.h"
#include "common/phase_status.h"
#include "common/record_bytes.h"
#include "platform/dos_file.h"
#include "platform/file_names.h"

template <typename Key>
class SortedTally {
 public:
  SortedTally(const TallyTable<Key>* tally, DosFile file) : tally_(tally), file_(std::move(file)) {}

  bool is_open() const { return file_.is_open(); }
  int32_t size() const { return tally_->size(); }
  // Sorts by the counter at the offset until places 0 to places - 1 are
  // final; with no places, the file's order.
  void Sort(int keyOffset, int32_t places, ExchangeSortObserver* observer = nullptr) {
    sorted_ = ExchangeSortPlaces(tally_->Counters(keyOffset), places, observer);
  }
  // The key and the record at a place of the sorted order.
  int32_t KeyAt(int32_t place) const { return sorted_.keys[static_cast<size_t>(place)]; }
  RecordBytes RecordAt(int32_t place) const { return tally_->Record(sorted_.records[static_cast<size_t>(place)]); }
  // The sorted order's keys, every record's once.
  const std::vector<int32_t>& Keys() const { return sorted_.keys; }
  const SortedPlaces& Order() const { return sorted_; }

  // Writes the places the sort moved over the file and closes it.
  [[nodiscard]] bool Close() {
    bool written = WriteBack();
    return file_.Close() && written;
  }
  // After the report is made: deletes the file under its name and closes
  // it unwritten; a file that cannot be deleted stays, sorted. Nothing that
  // fails here changes the report.
  void DeleteOrKeep(const char* name) {
    if (EraseFile(name)) {
      IgnoreResult(file_.Close());  // the file is gone
    } else {
      IgnoreResult(Close());  // what is left is only kept
    }
  }

 private:
  [[nodiscard]] bool WriteBack() {
    constexpr int32_t kRecordsPerWrite = 512;
    SortedPlaces::Range moved = sorted_.Moved();
    if (moved.from == moved.to) return true;
    if (!file_.Seek(int64_t{moved.from} * kRecordSize)) return false;
    std::array<RecordBytes, kRecordsPerWrite> buffer;
    for (int32_t place = moved.from; place < moved.to; place += kRecordsPerWrite) {
      int32_t held = std::min(kRecordsPerWrite, moved.to - place);
      for (int32_t i = 0; i < held; ++i) buffer[static_cast<size_t>(i)] = RecordAt(place + i);
      if (!file_.Write(buffer.data(), static_cast<size_t>(held) * sizeof(RecordBytes))) return false;
    }
    return true;
  }

  const TallyTable<Key>* tally_;
  DosFile file_;
  SortedPlaces sorted_;
};

#endif  // KW_ANALYSER_SORTED_TALLY_H_
