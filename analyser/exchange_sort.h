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
//
// Which places change depends on the keys alone, so the sort runs over a
// compact array of keys beside record numbers (8 bytes a record instead of
// 64), and the records are then taken, or written back, in the order found.
#ifndef KW_ANALYSER_EXCHANGE_SORT_H_
#define KW_ANALYSER_EXCHANGE_SORT_H_

#include <cstdint>
#include <vector>

// Sees every comparison of the sort, for the trace.
class ExchangeSortObserver {
 public:
  virtual ~ExchangeSortObserver() = default;
  // Before the record at place i (record number a) is compared with the one
  // at place j (record number b).
  virtual void Comparing(int32_t i, int32_t a, int32_t j, int32_t b) = 0;
  // After the two just compared have changed places.
  virtual void Exchanged() = 0;
};

// The records' order after the sort: place p holds record number
// records[p], whose key is keys[p].
struct SortedPlaces {
  std::vector<int32_t> keys;
  std::vector<int32_t> records;

  int32_t size() const { return static_cast<int32_t>(records.size()); }
  // The places from the first to the last whose record is not the one the
  // file held there; {0, 0} when the sort moved nothing.
  struct Range {
    int32_t from = 0;
    int32_t to = 0;
  };
  Range Moved() const;
};

// Sorts the records whose keys are given, record 0's first, until places 0
// to places - 1 are final (the whole sort when places is the number of
// records).
SortedPlaces ExchangeSortPlaces(std::vector<int32_t> keys, int32_t places, ExchangeSortObserver* observer = nullptr);

#endif  // KW_ANALYSER_EXCHANGE_SORT_H_
