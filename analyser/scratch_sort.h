// ScratchSort: the exchange sort of an open scratch file. The records are
// sorted in memory and written back in place, which leaves the file exactly
// as sorting it record by record on disk would.
//
// Begin runs only the passes that fix the places the report reads. Whenever
// the file is to stay on disk because the phase failed after the sort began,
// Complete finishes the sort first, so that the file left behind is the fully
// sorted one.
#ifndef KW_ANALYSER_SCRATCH_SORT_H_
#define KW_ANALYSER_SCRATCH_SORT_H_

#include <cstdint>
#include <string_view>
#include <vector>

#include "analyser/exchange_sort.h"
#include "platform/record_file.h"

class ScratchSort {
 public:
  ScratchSort(RecordFile* file, int keyOffset, ExchangeSortObserver* observer = nullptr);

  // Sorts the file's first count records until places 0 to places - 1 are
  // final. A failed read or write clears *ok; the sort still runs.
  void Begin(int32_t count, int32_t places, bool* ok);
  // Finishes a begun sort and writes it back; does nothing otherwise.
  void Complete(bool* ok);
  // After the file's Close failed: the write-back that came before it left
  // only the places sorted so far, so the file is opened again under its
  // name and the finished sort written into it. Nothing is reported, since
  // the phase has failed already.
  void CompleteAfterFailedClose(std::string_view name);
  bool begun() const { return begun_; }

 private:
  void Load(int32_t count, bool* ok);
  void Store(bool* ok);

  RecordFile* file_;
  std::vector<RecordBytes> records_;
  ExchangeSort sort_;
  bool begun_ = false;
};

#endif  // KW_ANALYSER_SCRATCH_SORT_H_
