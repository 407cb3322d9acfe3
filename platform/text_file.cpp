// Text files read and written through a 64 KiB buffer. The reader takes a
// line up to CR, LF or Ctrl-Z straight out of the buffer, so a scan costs one
// read(2) per buffer, not per line; a CR LF that the buffer boundary splits
// is joined by remembering the CR until the next byte is known.
//
// The line ends are found with memchr, one search per kind of byte. Each
// search remembers where it found its byte (or that the buffer holds none),
// and searches again only once the reader has passed that place, so every
// byte of the buffer is looked at once per kind, however the kinds mix.
#include "platform/text_file.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t kBufferSize = 64 * 1024;
constexpr char kCtrlZ = 26;

}  // namespace

void TextReader::Reset() {
  start_ = 0;
  end_ = 0;
  ForgetLineEnds();
  physical_end_ = false;
  ctrl_z_ = false;
  failed_ = false;
  pending_lf_ = false;
}

bool TextReader::Open(std::string_view dos_name) {
  Reset();
  buffer_.resize(kBufferSize);
  return file_.OpenExisting(dos_name, DosFile::Access::kRead);
}

void TextReader::ForgetLineEnds() { next_cr_ = next_lf_ = next_ctrl_z_ = kNotSearched; }

size_t TextReader::Next(char byte, size_t* found) {
  if (*found == kNotSearched || *found < start_) {
    const void* at = std::memchr(buffer_.data() + start_, byte, end_ - start_);
    *found = at ? static_cast<size_t>(static_cast<const char*>(at) - buffer_.data()) : end_;
  }
  return *found;
}

size_t TextReader::NextLineEnd() {
  return std::min({Next('\r', &next_cr_), Next('\n', &next_lf_), Next(kCtrlZ, &next_ctrl_z_)});
}

bool TextReader::Fill() {
  size_t got = 0;
  start_ = 0;
  end_ = 0;
  ForgetLineEnds();
  if (!file_.Read(buffer_.data(), buffer_.size(), &got)) {
    failed_ = true;
    return false;
  }
  end_ = got;
  if (got == 0) physical_end_ = true;
  return true;
}

bool TextReader::HaveByte() {
  if (failed_ || ctrl_z_) return false;
  if (start_ == end_) {
    if (physical_end_ || !Fill() || end_ == 0) return false;
  }
  if (buffer_[start_] == kCtrlZ) ctrl_z_ = true;
  return !ctrl_z_;
}

bool TextReader::SkipPendingLf() {
  if (!pending_lf_) return true;
  bool have = HaveByte();
  if (failed_) return false;
  pending_lf_ = false;
  if (have && buffer_[start_] == '\n') ++start_;
  return true;
}

bool TextReader::ReadLine(ShortString<255>* line) {
  line->Assign({});
  if (!file_.is_open() || !SkipPendingLf()) return false;
  while (HaveByte()) {
    size_t stop = NextLineEnd();
    *line += std::string_view(buffer_.data() + start_, stop - start_);  // keeps the first 255
    start_ = stop;
    if (stop == end_) continue;
    if (buffer_[stop] == kCtrlZ) break;  // the text ends here; the next test sees it
    ++start_;
    pending_lf_ = buffer_[stop] == '\r';
    return true;
  }
  return !failed_;
}

bool TextReader::AtEnd() {
  if (!file_.is_open()) return true;
  SkipPendingLf();
  return !HaveByte();
}

bool TextReader::Close() {
  bool read_ok = !failed_;
  bool closed = file_.Close();
  Reset();
  return closed && read_ok;
}

bool TextWriter::Create(std::string_view dos_name) {
  if (is_open()) Close();  // never drop the lines of a file still open
  failed_ = false;
  buffer_.clear();
  buffer_.reserve(kBufferSize);
  return file_.Create(dos_name);
}

bool TextWriter::Flush() {
  if (!buffer_.empty() && !failed_ && !file_.Write(buffer_.data(), buffer_.size())) failed_ = true;
  buffer_.clear();
  return !failed_;
}

bool TextWriter::Write(std::string_view text) {
  if (!file_.is_open() || failed_) return false;
  if (buffer_.size() + text.size() > kBufferSize && !Flush()) return false;
  if (text.size() >= kBufferSize) {
    if (!file_.Write(text.data(), text.size())) failed_ = true;
    return !failed_;
  }
  buffer_.insert(buffer_.end(), text.begin(), text.end());
  return true;
}

bool TextWriter::WriteLine(std::string_view text) { return Write(text) && Write("\r\n"); }

bool TextWriter::Close() {
  if (!file_.is_open()) return false;
  bool flushed = Flush();
  bool closed = file_.Close();
  return flushed && closed;
}
