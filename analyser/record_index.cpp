// The in-memory index of a scratch file's keys.
#include "analyser/record_index.h"

int32_t RecordIndex::Find(std::string_view key) const {
  auto found = records_.find(key);
  return found == records_.end() ? kNotFound : found->second;
}

void RecordIndex::Add(std::string_view key, int32_t record) { records_.emplace(key, record); }
