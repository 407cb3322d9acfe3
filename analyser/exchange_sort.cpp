// The exchange sort, run pass by pass.
#include "analyser/exchange_sort.h"

#include <algorithm>
#include <utility>

#include "analyser/tally_records.h"

ExchangeSort::ExchangeSort(std::vector<RecordBytes>* records, int keyOffset, ExchangeSortObserver* observer)
    : records_(records), keyOffset_(keyOffset), observer_(observer) {}

void ExchangeSort::FixPlaces(int32_t places) {
  int32_t end = std::min(places, LastPass());
  while (passesDone_ < end) RunPass(passesDone_++);
}

void ExchangeSort::Complete() { FixPlaces(LastPass()); }

bool ExchangeSort::complete() const { return passesDone_ >= LastPass(); }

void ExchangeSort::RunPass(int32_t i) {
  std::vector<RecordBytes>& records = *records_;
  int32_t count = static_cast<int32_t>(records.size());
  for (int32_t j = i + 1; j < count; ++j) {
    if (observer_) observer_->Comparing(i, records[i], j, records[j]);
    if (Key(i) < Key(j)) {
      std::swap(records[i], records[j]);
      if (observer_) observer_->Exchanged();
    }
  }
}

int32_t ExchangeSort::Key(int32_t place) const {
  return RecordCounter((*records_)[static_cast<size_t>(place)], keyOffset_);
}

int32_t ExchangeSort::LastPass() const {
  return std::max<int32_t>(0, static_cast<int32_t>(records_->size()) - 1);
}
