// Counting a pass's lines a batch at a time.
#include "analyser/tally_batch.h"

#include <algorithm>

#include "analyser/upper_case.h"

void TallyBatch::Add(std::string_view keyAsWritten) {
  Line& line = lines_[static_cast<size_t>(count_++)];
  // A longer name is cut to its first 25 characters, so two names that differ only after them
  // count under one key.
  line.keyLength = static_cast<uint8_t>(std::min<size_t>(keyAsWritten.size(), kUserNameMax));
  UpperCaseBytes(keyAsWritten.data(), line.keyLength, line.key);
  line.hash = TallyTable::Hash(line.Key());
  tally_->PrefetchSlot(line.hash);
  // Emptying at sixteen keeps Fields() inside lines_; fewer lines wait here until the pass calls
  // Run() itself.
  if (count_ == kLines) Run();
}

void TallyBatch::Run() {
  for (int i = 0; i < count_; ++i) tally_->PrefetchRecord(lines_[static_cast<size_t>(i)].hash);
  for (int i = 0; i < count_; ++i) {
    const Line& line = lines_[static_cast<size_t>(i)];
    upsert_(line.fields, line.Key(), line.hash, tally_);
  }
  count_ = 0;
}
