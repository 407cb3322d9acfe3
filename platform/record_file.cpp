// RecordFile: the whole file is read into memory at Open, every record
// operation works on that image, and Close writes back the one byte range
// that changed. The analyser's upserts and on-disk sorts then cost memcpy,
// not a seek and a read or write per record.
#include "platform/record_file.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t kRecord = static_cast<size_t>(kRecordSize);

}  // namespace

void RecordFile::Forget() {
  image_.clear();
  image_.shrink_to_fit();
  position_ = 0;
  dirty_from_ = SIZE_MAX;
  dirty_to_ = 0;
}

bool RecordFile::Create(std::string_view dos_name) {
  if (is_open()) Close();  // never drop the changes of a file still open
  return file_.Create(dos_name);
}

bool RecordFile::Open(std::string_view dos_name) {
  if (is_open()) Close();
  if (!file_.OpenExisting(dos_name, DosFile::Access::kReadWrite)) return false;
  int64_t size = 0;
  if (!file_.Size(&size) || size / kRecordSize > INT32_MAX) {
    file_.Close();
    return false;
  }
  image_.resize(static_cast<size_t>(size));
  size_t filled = 0;
  while (filled < image_.size()) {
    size_t got = 0;
    if (!file_.Read(image_.data() + filled, image_.size() - filled, &got)) {
      image_.clear();
      file_.Close();
      return false;
    }
    if (got == 0) break;
    filled += got;
  }
  image_.resize(filled);
  image_.resize(image_.size() - image_.size() % kRecord);
  return true;
}

bool RecordFile::Size(int32_t* records) {
  if (!is_open()) return false;
  *records = static_cast<int32_t>(image_.size() / kRecord);
  return true;
}

bool RecordFile::Seek(int32_t record) {
  if (!is_open() || record < 0 || static_cast<size_t>(record) * kRecord > image_.size()) return false;
  position_ = record;
  return true;
}

bool RecordFile::Position(int32_t* record) {
  if (!is_open()) return false;
  *record = position_;
  return true;
}

bool RecordFile::AtEnd() { return !is_open() || static_cast<size_t>(position_) * kRecord >= image_.size(); }

bool RecordFile::Read(RecordBytes* record) {
  if (AtEnd()) return false;
  std::memcpy(record->data(), image_.data() + static_cast<size_t>(position_) * kRecord, kRecord);
  ++position_;
  return true;
}

bool RecordFile::Write(const RecordBytes& record) {
  if (!is_open() || position_ == INT32_MAX) return false;
  size_t at = static_cast<size_t>(position_) * kRecord;
  if (at == image_.size()) image_.resize(at + kRecord);
  std::memcpy(image_.data() + at, record.data(), kRecord);
  dirty_from_ = std::min(dirty_from_, at);
  dirty_to_ = std::max(dirty_to_, at + kRecord);
  ++position_;
  return true;
}

bool RecordFile::Close() {
  if (!is_open()) return false;
  bool ok = true;
  if (dirty_from_ < dirty_to_) {
    ok = file_.Seek(static_cast<int64_t>(dirty_from_)) &&
         file_.Write(image_.data() + dirty_from_, dirty_to_ - dirty_from_);
  }
  ok = file_.Close() && ok;
  Forget();
  return ok;
}
