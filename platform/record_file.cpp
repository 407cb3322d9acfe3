// RecordFile: the whole file is read into memory at open, every record
// operation works on that image, and Close writes back the one range of
// records that changed. The analyser's sorts then cost memory moves, not a
// seek and a read or write per record.
#include "platform/record_file.h"

#include <algorithm>
#include <utility>

#include "platform/phase_status.h"

namespace {

constexpr size_t kRecord = static_cast<size_t>(kRecordSize);

}  // namespace

void RecordFile::Reset() {
  records_.clear();
  records_.shrink_to_fit();
  position_ = 0;
  changedFrom_ = SIZE_MAX;
  changedTo_ = 0;
}

bool RecordFile::Create(std::string_view dosName) {
  if (is_open()) IgnoreResult(Close());  // never drop the changes of a file still open
  Reset();
  return file_.Create(dosName);
}

bool RecordFile::Open(std::string_view dosName) {
  if (is_open()) IgnoreResult(Close());
  Reset();
  return file_.OpenExisting(dosName, DosFile::Access::kReadWrite) && Load();
}

bool RecordFile::Open(DosFile file) {
  if (is_open()) IgnoreResult(Close());
  Reset();
  file_ = std::move(file);
  return file_.is_open() && file_.Seek(0) && Load();
}

// The file's bytes from its current position (its start) into the image.
bool RecordFile::Load() {
  int64_t size = 0;
  if (!file_.Size(&size) || size / kRecordSize > INT32_MAX) {
    IgnoreResult(file_.Close());  // the open failed: nothing was read
    return false;
  }
  records_.resize(static_cast<size_t>(size) / kRecord);
  uint8_t* bytes = records_.empty() ? nullptr : records_.front().data();
  size_t wanted = records_.size() * kRecord;
  size_t filled = 0;
  while (filled < wanted) {
    size_t got = 0;
    if (!file_.Read(bytes + filled, wanted - filled, &got)) {
      Reset();
      IgnoreResult(file_.Close());  // the open failed: its read did
      return false;
    }
    if (got == 0) break;
    filled += got;
  }
  records_.resize(filled / kRecord);  // a file that shrank while it was read
  return true;
}

bool RecordFile::Size(int32_t* records) {
  if (!is_open()) return false;
  *records = static_cast<int32_t>(records_.size());
  return true;
}

bool RecordFile::Seek(int32_t record) {
  if (!is_open() || record < 0 || static_cast<size_t>(record) > records_.size()) return false;
  position_ = record;
  return true;
}

bool RecordFile::Position(int32_t* record) {
  if (!is_open()) return false;
  *record = position_;
  return true;
}

bool RecordFile::AtEnd() const { return !is_open() || static_cast<size_t>(position_) >= records_.size(); }

bool RecordFile::Read(RecordBytes* record) {
  if (AtEnd()) return false;
  *record = records_[static_cast<size_t>(position_++)];
  return true;
}

bool RecordFile::Write(const RecordBytes& record) {
  if (!is_open() || position_ == INT32_MAX) return false;
  size_t at = static_cast<size_t>(position_);
  if (at == records_.size()) records_.push_back(record);
  records_[at] = record;
  changedFrom_ = std::min(changedFrom_, at);
  changedTo_ = std::max(changedTo_, at + 1);
  ++position_;
  return true;
}

std::span<RecordBytes> RecordFile::Records() {
  if (!records_.empty()) {
    changedFrom_ = 0;
    changedTo_ = records_.size();
  }
  return records_;
}

bool RecordFile::WriteBack() {
  if (changedFrom_ >= changedTo_) return true;
  return file_.Seek(static_cast<int64_t>(changedFrom_ * kRecord)) &&
         file_.Write(records_[changedFrom_].data(), (changedTo_ - changedFrom_) * kRecord);
}

bool RecordFile::Close() {
  if (!is_open()) return false;
  bool written = WriteBack();
  bool closed = file_.Close();
  Reset();
  return written && closed;
}

bool RecordFile::CloseUnchanged() {
  if (!is_open()) return false;
  bool closed = file_.Close();
  Reset();
  return closed;
}
