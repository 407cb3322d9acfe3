// Text files read and written through a large buffer. The reader takes a
// line up to CR, LF or Ctrl-Z straight out of the buffer, so a scan costs one
// read(2) per buffer, not per line; a CR LF that the buffer boundary splits
// is joined by remembering the CR until the next byte is known.
#include "common/text_file.h"

#include <utility>

#include "common/phase_status.h"
#include "common/program_exit.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace {

constexpr size_t kWriteBufferSize = 64 * 1024;
using text_file_internal::kCtrlZ;

}  // namespace

using text_file_internal::FindLineEnd;

void TextReader::Reset() {
  Unmap();
  data_ = buffer_.empty() ? nullptr : Buffer();
  start_ = 0;
  end_ = 0;
  physicalEnd_ = false;
  ctrlZ_ = false;
  failed_ = false;
  failure_ = FirstFailure();
  pendingLf_ = false;
  textLeft_ = SIZE_MAX;
  textGoesOn_ = false;
}

bool TextReader::Open(std::string_view dosName, DosFile::Links links, DosFile::Wait wait, Bytes bytes) {
  buffer_.assign(kViewPaddingBefore + kBufferSize + kViewPaddingAfter, 0);
  Reset();
  if (!file_.OpenExisting(dosName, DosFile::Access::kRead, links, wait)) return false;
  static_assert(kViewPaddingBefore <= kViewPaddingAfter);
  if (bytes == Bytes::kMappedWhereRegular && file_.MapForReading(kViewPaddingAfter, &mapping_)) {
    mapped_ = true;
    data_ = mapping_.data;
  }
  return true;
}

void TextReader::Unmap() {
  if (mapped_) DosFile::Unmap(&mapping_);
  mapped_ = false;
}

size_t TextReader::Limited(size_t got) {
  if (textLeft_ != SIZE_MAX) {
    if (got > textLeft_) {
      textGoesOn_ = true;
      got = textLeft_;
    }
    textLeft_ -= got;
  }
  if (got == 0) physicalEnd_ = true;
  return got;
}

// A log that keeps giving bytes (a device, a FIFO fed without pause) never
// makes a read wait, so Ctrl-Break is looked for before every buffer: one
// test of a flag per 64 KiB. One byte past a limit shows whether the text
// goes on.
bool TextReader::Fill() {
  CheckBreak();
  if (mapped_) return FillFromMapping();
  size_t got = 0;
  start_ = 0;
  end_ = 0;
  size_t wanted = textLeft_ < kBufferSize ? textLeft_ + 1 : kBufferSize;
  if (!file_.Read(Buffer(), wanted, &got)) {
    failed_ = true;
    failure_.Keep();
    return false;
  }
  end_ = Limited(got);
  return true;
}

// The next 64 KiB of the mapping, where the reader stands; after its last
// byte the buffer again, for what was written since the file was mapped.
bool TextReader::FillFromMapping() {
  size_t at = end_;
  if (at == mapping_.size) {
    bool whole = file_.FinishMapped(&mapping_);
    mapped_ = false;
    data_ = Buffer();
    start_ = 0;
    end_ = 0;
    if (!whole) {
      failed_ = true;
      failure_.Keep();
      return false;
    }
    return Fill();
  }
  size_t wanted = std::min(mapping_.size - at, kBufferSize);
  if (textLeft_ < wanted) wanted = textLeft_ + 1;
  if (!file_.TakeMapped(&mapping_, at, wanted)) {
    failed_ = true;
    failure_.Keep();
    return false;
  }
  start_ = at;
  end_ = at + Limited(wanted);
  return true;
}

bool TextReader::HaveByte() {
  if (failed_ || ctrlZ_) return false;
  if (start_ == end_) {
    if (physicalEnd_ || !Fill() || start_ == end_) return false;
  }
  if (Data()[start_] == kCtrlZ) ctrlZ_ = true;
  return !ctrlZ_;
}

bool TextReader::SkipPendingLf() {
  if (!pendingLf_) return true;
  bool have = HaveByte();
  if (failed_) return false;
  pendingLf_ = false;
  if (have && Data()[start_] == '\n') ++start_;
  return true;
}

bool TextReader::ReadLine(ShortString<255>* line) {
  line->Assign({});
  if (!file_.is_open() || !SkipPendingLf()) return false;
  while (HaveByte()) {
    const char* begin = Data() + start_;
    const char* stop = FindLineEnd(begin, Data() + end_);
    *line += std::string_view(begin, static_cast<size_t>(stop - begin));  // keeps the first 255
    if (stop == Data() + end_) {
      start_ = end_;
      continue;
    }
    PassLineEnd(stop);
    return true;
  }
  return !failed_ || failure_.Result();
}

bool TextReader::ReadLineView(std::string_view* line) {
  if (file_.is_open() && !pendingLf_ && !failed_ && start_ < end_ && Data()[start_] != kCtrlZ) {
    const char* begin = Data() + start_;
    const char* stop = FindLineEnd(begin, Data() + end_);
    if (stop != Data() + end_) {
      *line = std::string_view(begin, std::min<size_t>(static_cast<size_t>(stop - begin), ShortString<255>::kMax));
      PassLineEnd(stop);
      return true;
    }
  }
  bool read = ReadLine(&joined_);
  *line = joined_.view();
  return read;
}

bool TextReader::JoinCutLine(std::string_view* line) {
  char* joined = joinedPadded_ + kViewPaddingBefore;
  size_t size = 0;
  if (!SkipPendingLf()) return false;
  while (HaveByte()) {
    const char* begin = Data() + start_;
    const char* stop = FindLineEnd(begin, Data() + end_);
    size_t taken = std::min(static_cast<size_t>(stop - begin), lineLimit_ - size);  // keeps the first bytes
    std::memcpy(joined + size, begin, taken);
    size += taken;
    if (stop == Data() + end_) {
      start_ = end_;
      continue;
    }
    PassLineEnd(stop);
    break;
  }
  *line = std::string_view(joined, size);
  return !failed_ || failure_.Result();
}

// A Ctrl-Z ends the text, so the reader stays on it for the next test to
// see. An LF right after a CR belongs to its line: skipped at once when the
// buffer holds it, else when the next byte has been read.
void TextReader::PassLineEnd(const char* stop) {
  start_ = static_cast<size_t>(stop - Data());
  if (*stop == kCtrlZ) return;
  ++start_;
  if (*stop != '\r') return;
  if (start_ == end_) {
    pendingLf_ = true;
  } else if (Data()[start_] == '\n') {
    ++start_;
  }
}

bool TextReader::AtEnd() {
  if (!file_.is_open()) return true;
  SkipPendingLf();
  return !HaveByte();
}

bool TextReader::Close() {
  bool readOk = !failed_;
  FirstFailure readFailure = failure_;
  Unmap();
  bool closed = file_.Close();
  Reset();
  if (!readOk) return readFailure.Result();
  return closed;
}

void TextWriter::Begin() {
  if (is_open()) IgnoreResult(Close());  // never drop the lines of a file still open
  failed_ = false;
  failure_ = FirstFailure();
  buffer_.clear();
  buffer_.reserve(kWriteBufferSize);
}

bool TextWriter::Create(std::string_view dosName) {
  Begin();
  return file_.Create(dosName);
}

bool TextWriter::CreateReplacement(std::string_view dosName, std::string_view newName) {
  Begin();
  return file_.CreateReplacement(dosName, newName);
}

bool TextWriter::Flush() {
  if (!buffer_.empty() && !failed_ && !file_.Write(buffer_.data(), buffer_.size())) Failed();
  buffer_.clear();
  return !failed_ || failure_.Result();
}

void TextWriter::Failed() {
  failed_ = true;
  failure_.Keep();
}

bool TextWriter::Write(std::string_view text) {
  if (!file_.is_open()) return false;
  if (failed_) return failure_.Result();
  if (buffer_.size() + text.size() > kWriteBufferSize && !Flush()) return false;
  if (text.size() >= kWriteBufferSize) {
    if (!file_.Write(text.data(), text.size())) Failed();
    return !failed_ || failure_.Result();
  }
  buffer_.insert(buffer_.end(), text.begin(), text.end());
  return true;
}

bool TextWriter::WriteLine(std::string_view text) { return Write(text) && Write("\r\n"); }

bool TextWriter::Close() {
  if (!file_.is_open()) return false;
  bool flushed = Flush();
  bool closed = file_.Close();
  if (!flushed) return failure_.Result();
  return closed;
}

bool TextWriter::HandOver(DosFile* kept) {
  if (!file_.is_open()) return false;
  bool flushed = Flush();
  *kept = std::move(file_);
  return flushed;
}
