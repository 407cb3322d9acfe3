// Sorting a scratch file through its in-memory copy.
#include "analyser/scratch_sort.h"

// Load copies the file's first records into records_, sort_ orders that vector through the pointer
// given here, and Store writes it back from position 0. Complete relies on Begin having run and
// does nothing once the sort is complete.
ScratchSort::ScratchSort(RecordFile* file, int keyOffset, ExchangeSortObserver* observer)
    : file_(file), sort_(&records_, keyOffset, observer) {}

void ScratchSort::Begin(int32_t count, int32_t places, bool* ok) {
  begun_ = true;
  Load(count, ok);
  sort_.FixPlaces(places);
  // The order reached so far is written even when places remain unsorted; Complete later
  // overwrites it.
  Store(ok);
}

void ScratchSort::Complete(bool* ok) {
  if (!begun_ || sort_.complete()) return;
  sort_.Complete();
  Store(ok);
}

void ScratchSort::CompleteAfterFailedClose(std::string_view name) {
  if (!begun_ || sort_.complete() || !file_->Open(name)) return;
  bool ignored = true;
  Complete(&ignored);
  file_->Close();
}

void ScratchSort::Load(int32_t count, bool* ok) {
  records_.assign(static_cast<size_t>(count), RecordBytes{});
  if (!file_->Seek(0)) *ok = false;
  for (RecordBytes& record : records_) {
    if (!file_->Read(&record)) *ok = false;
  }
}

void ScratchSort::Store(bool* ok) {
  if (!file_->Seek(0)) *ok = false;
  for (const RecordBytes& record : records_) {
    if (!file_->Write(record)) *ok = false;
  }
}
