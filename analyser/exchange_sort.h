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
// first places therefore needs only the first passes.
#ifndef KW_ANALYSER_EXCHANGE_SORT_H_
#define KW_ANALYSER_EXCHANGE_SORT_H_

#include <cstdint>
#include <span>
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

// Sorts the records in place by the 32-bit counter at keyOffset until
// places 0 to places - 1 are final (the whole sort when places is the
// number of records).
void ExchangeSortPlaces(std::span<RecordBytes> records, int keyOffset, int32_t places,
                        ExchangeSortObserver* observer = nullptr);

// The record numbers that the first places would hold after the same sort,
// worked out on the keys alone; the records stay as they are.
std::vector<int32_t> ExchangeSortedFirstPlaces(std::span<const RecordBytes> records, int keyOffset,
                                               int32_t places);

#endif  // KW_ANALYSER_EXCHANGE_SORT_H_
