// Text files as DOS programs see them. A line read ends at CR (an LF right
// after it is skipped) or at a lone LF; a line of more than 255 characters
// keeps its first 255 and the rest of it is skipped; the text ends at the
// physical end of the file or at a Ctrl-Z (26), whichever comes first. Lines
// are written with CR LF. Reads and writes go through a large buffer, so a
// scan costs no system call per line.
#ifndef KW_PLATFORM_TEXT_FILE_H_
#define KW_PLATFORM_TEXT_FILE_H_

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/dos_file.h"
#include "platform/short_string.h"

class TextReader {
 public:
  // Opens an existing file for reading (links and FIFOs as DosFile says).
  [[nodiscard]] bool Open(std::string_view dosName, DosFile::Links links = DosFile::Links::kFollow,
                          DosFile::Wait wait = DosFile::Wait::kForWriter);
  // Reads the next line. At the end of the text it gives an empty line and
  // reports success, as DOS does. A failed read gives what was read of the
  // line and reports failure.
  [[nodiscard]] bool ReadLine(ShortString<255>* line);
  // The same line without a copy: a view that stays valid until the next
  // call on the reader. A line that lies whole in the buffer is viewed there;
  // one that the end of the buffer cuts is put together in the reader.
  [[nodiscard]] bool ReadLineView(std::string_view* line);
  // Calls line(text) with every line from here to the end of the text, as
  // ReadLineView would give them one by one, until it returns false. The
  // lines that lie whole in the buffer are given in one loop over it; a
  // line may be read kViewPaddingBefore bytes before its first and
  // kViewPaddingAfter bytes after its last character (what stands there is
  // unspecified). False when a read of the file fails, which ends the text.
  template <typename Line>
  [[nodiscard]] bool ForEachLine(Line&& line);
  static constexpr size_t kViewPaddingBefore = 16;
  static constexpr size_t kViewPaddingAfter = 64;
  // Bytes asked of the file at a time.
  static constexpr size_t kBufferSize = 64 * 1024;

  // True at the end of the text (physical end or Ctrl-Z). A failed read of
  // the file counts as the end.
  bool AtEnd();
  // Closes; fails also when a read of the file failed before, so that a read
  // failure that ended the text through AtEnd is not lost.
  [[nodiscard]] bool Close();
  bool is_open() const { return file_.is_open(); }

 private:
  bool Fill();  // refills the buffer; false on a read failure
  bool HaveByte();  // fills when the buffer is used up; false at the end or on a failure
  bool SkipPendingLf();
  void PassLineEnd(const char* stop);
  void Reset();
  char* Data() { return buffer_.data() + kViewPaddingBefore; }
  // The whole lines in the buffer from the reader's place, given one by
  // one; the reader is left at the start of the line the buffer cuts, or at
  // its end, or at a Ctrl-Z. False when line asked to stop.
  template <typename Line>
  bool WholeLinesInBuffer(Line& line);

  DosFile file_;
  std::vector<char> buffer_;  // the bytes read from Data() on, padded on both sides
  size_t start_ = 0;
  size_t end_ = 0;
  bool physicalEnd_ = false;
  bool ctrlZ_ = false;
  bool failed_ = false;
  bool pendingLf_ = false;  // the last line ended at a CR; an LF next belongs to it
  ShortString<255> joined_;  // ReadLineView's line when the buffer's end cuts it
  // The same, padded for ForEachLine.
  char joinedPadded_[kViewPaddingBefore + ShortString<255>::kMax + kViewPaddingAfter] = {};
};

// The first CR, LF or Ctrl-Z in [at, end), or end.
const char* FindLineEnd(const char* at, const char* end);

template <typename Line>
bool TextReader::WholeLinesInBuffer(Line& line) {
  constexpr char kCtrlZ = 26;
  const char* at = Data() + start_;
  const char* end = Data() + end_;
  bool going = true;
  while (at < end && *at != kCtrlZ) {
    const char* stop = FindLineEnd(at, end);
    if (stop == end) break;
    going = line(std::string_view(at, std::min<size_t>(static_cast<size_t>(stop - at), ShortString<255>::kMax)));
    if (*stop == kCtrlZ) {
      at = stop;
      break;
    }
    at = stop + 1;
    if (*stop == '\r') {
      if (at == end) {
        pendingLf_ = true;
      } else if (*at == '\n') {
        ++at;
      }
    }
    if (!going || pendingLf_) break;
  }
  start_ = static_cast<size_t>(at - Data());
  return going;
}

template <typename Line>
bool TextReader::ForEachLine(Line&& line) {
  while (!AtEnd()) {
    if (!pendingLf_ && !WholeLinesInBuffer(line)) return true;
    if (AtEnd()) break;
    // The line the buffer's end cuts, joined with the next buffer's start.
    std::string_view view;
    if (!ReadLineView(&view)) return false;
    char* joined = joinedPadded_ + kViewPaddingBefore;
    std::memcpy(joined, view.data(), view.size());
    if (!line(std::string_view(joined, view.size()))) return true;
  }
  return !failed_;
}

class TextWriter {
 public:
  // Creates the file, or empties an existing one (see DosFile::Create).
  [[nodiscard]] bool Create(std::string_view dosName);
  // Creates the new version of dosName under newName (see
  // DosFile::CreateReplacement).
  [[nodiscard]] bool CreateReplacement(std::string_view dosName, std::string_view newName);
  // Writes the text and CR LF. A write failure may be reported by a later
  // write or by Close, since the bytes are buffered.
  [[nodiscard]] bool WriteLine(std::string_view text = {});
  [[nodiscard]] bool Write(std::string_view text);
  [[nodiscard]] bool Close();  // flushes and closes
  // Flushes and gives the handle to the caller, open.
  [[nodiscard]] bool CloseKeeping(DosFile* kept);
  bool is_open() const { return file_.is_open(); }

 private:
  [[nodiscard]] bool Flush();
  void Begin();

  DosFile file_;
  std::vector<char> buffer_;
  bool failed_ = false;
};

#endif  // KW_PLATFORM_TEXT_FILE_H_
