// The exchange sort of the scratch files, largest key first. Pass i takes
// the record at place i and compares it with every later place j in turn;
// whenever its key is strictly less (signed 32-bit) the two change places and
// the comparisons of pass i go on with the larger one. Records with equal
// keys are never exchanged with each other, though an exchange can carry a
// record past others of the same key: A(1) B(1) C(2) gives C B A, and
// A(1) B(2) C(1) gives B A C.
//
// Pass i fixes place i for good: after passes 0 to p - 1, places 0 to p - 1
// hold exactly what the full sort puts there. A report that reads only its
// first places therefore needs only the first passes; Complete() runs the
// rest whenever the whole sorted order is wanted.
#ifndef KW_ANALYSER_EXCHANGE_SORT_H_
#define KW_ANALYSER_EXCHANGE_SORT_H_

#include <cstdint>
#include <vector>

#include "platform/record_file.h"

// Sees every comparison of the sort, for the trace.
class ExchangeSortObserver {
 public:
  virtual ~ExchangeSortObserver() = default;
  // Before the record at place i (a) is compared with the one at place j (b).
  virtual void Comparing(int32_t i, const RecordBytes& a, int32_t j, const RecordBytes& b) = 0;
  // After the two just compared have changed places.
  virtual void Exchanged() = 0;
};

class ExchangeSort {
 public:
  // Sorts the records in place by the 32-bit counter at keyOffset.
  ExchangeSort(std::vector<RecordBytes>* records, int keyOffset, ExchangeSortObserver* observer = nullptr);

  // Runs the passes still needed for places 0 to places - 1 to be final.
  void FixPlaces(int32_t places);
  // Runs every remaining pass.
  void Complete();
  bool complete() const;

 private:
  void RunPass(int32_t i);
  int32_t Key(int32_t place) const;
  int32_t LastPass() const;  // one past the last pass of the full sort

  std::vector<RecordBytes>* records_;
  int keyOffset_;
  ExchangeSortObserver* observer_;
  int32_t passesDone_ = 0;
};

#endif  // KW_ANALYSER_EXCHANGE_SORT_H_
