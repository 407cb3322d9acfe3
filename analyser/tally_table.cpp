// A pass's records in memory, and their way into the scratch file.
#include "analyser/tally_table.h"

RecordBytes* TallyTable::Find(std::string_view key, uint32_t hash) {
  int32_t record = index_.Find(key, hash);
  return record == RecordIndex::kNotFound ? nullptr : &records_[static_cast<size_t>(record)].bytes;
}

RecordBytes* TallyTable::Append(const RecordBytes& record) {
  records_.push_back(HeldRecord{record});
  index_.Add(size() - 1);
  return &records_.back().bytes;
}

bool TallyTable::WriteTo(RecordFile* file) const {
  if (records_.empty()) return true;
  bool ok = file->Seek(0);
  for (const HeldRecord& record : records_) {
    if (!file->Write(record.bytes)) ok = false;
  }
  return ok;
}
