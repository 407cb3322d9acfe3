// Text files as DOS programs see them. A line read ends at CR (an LF right
// after it is skipped) or at a lone LF; a line of more than 255 characters
// keeps its first 255 and the rest of it is skipped; the text ends at the
// physical end of the file or at a Ctrl-Z (26), whichever comes first. Lines
// are written with CR LF. Reads and writes go through a large buffer, so a
// scan costs no system call per line.
#ifndef KW_COMMON_TEXT_FILE_H_
#define KW_COMMON_TEXT_FILE_H_

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "common/short_string.h"
#include "common/failure_cause.h"
#include "common/vector_path.h"
#include "platform/dos_file.h"

class TextReader {
 public:
  // How the bytes come from the file: read into the reader's buffer, or,
  // for a regular file (a log), taken where a mapping of the file puts
  // them, each 64 KiB of it as a read of them, and what the file gains
  // after it was mapped read after them (bench/line_perftest: the reading,
  // 6.8 against 7.5 ns per line, 5.9 against 6.6 on the AVX2 path).
  enum class Bytes { kRead, kMappedWhereRegular };
  TextReader() = default;
  ~TextReader() { Unmap(); }
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;
  // Opens an existing file for reading (links and FIFOs as DosFile says).
  [[nodiscard]] bool Open(std::string_view dosName, DosFile::Links links = DosFile::Links::kFollow,
                          DosFile::Wait wait = DosFile::Wait::kForWriter, Bytes bytes = Bytes::kRead);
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
  // Path is the vector path of the loop (common/vector_path.h).
  template <typename Path = Sse2Lanes, typename Line>
  [[nodiscard]] bool ForEachLine(Line&& line);
  static constexpr size_t kViewPaddingBefore = 16;
  static constexpr size_t kViewPaddingAfter = 64;
  // ForEachLine gives at most this many bytes of a line (a line of
  // UTF-8 text, up to four bytes a character, is cut once decoded); 255,
  // the line of a DOS text, unless set.
  static constexpr size_t kLongestLineLimit = 4 * ShortString<255>::kMax;
  void SetLineLimit(size_t bytes) { lineLimit_ = std::min(bytes, kLongestLineLimit); }
  // Bytes asked of the file at a time.
  static constexpr size_t kBufferSize = 64 * 1024;

  // Reads at most bytes of the file's text: what stands after them counts as
  // absent, so that a file that never ends (a device, a FIFO written for
  // ever) ends here. TextGoesOn tells whether the text went on past them.
  void LimitText(size_t bytes) { textLeft_ = bytes; }
  bool TextGoesOn() const { return textGoesOn_ && !ctrlZ_; }
  // True at the end of the text (physical end or Ctrl-Z). A failed read of
  // the file counts as the end.
  bool AtEnd();
  // Closes; fails also when a read of the file failed before, so that a read
  // failure that ended the text through AtEnd is not lost.
  [[nodiscard]] bool Close();
  bool is_open() const { return file_.is_open(); }

 private:
  bool Fill();  // refills the buffer; false on a read failure
  bool FillFromMapping();
  bool HaveByte();  // fills when the buffer is used up; false at the end or on a failure
  bool SkipPendingLf();
  void PassLineEnd(const char* stop);
  // The line the buffer's end cuts, read on into the next buffers and put
  // together in joinedPadded_, at most lineLimit_ bytes of it.
  [[nodiscard]] bool JoinCutLine(std::string_view* line);
  void Reset();
  void Unmap();
  const char* Data() const { return data_; }
  char* Buffer() { return buffer_.data() + kViewPaddingBefore; }
  // What LimitText allows of got bytes just taken (with one more asked
  // for, to see whether the text goes on).
  size_t Limited(size_t got);
  // The whole lines in the buffer from the reader's place, given one by
  // one; the reader is left at the start of the line the buffer cuts, or at
  // its end, or at a Ctrl-Z. False when line asked to stop.
  template <typename Path, typename Line>
  bool WholeLinesInBuffer(Line& line);

  DosFile file_;
  std::vector<char> buffer_;  // the bytes read from Buffer() on, padded on both sides
  const char* data_ = nullptr;  // where start_ and end_ count from: the buffer, or the mapping
  FileMapping mapping_;
  bool mapped_ = false;
  size_t start_ = 0;
  size_t end_ = 0;
  bool physicalEnd_ = false;
  bool ctrlZ_ = false;
  bool failed_ = false;
  FirstFailure failure_;  // the failed read's cause, for every result that reports it
  bool pendingLf_ = false;  // the last line ended at a CR; an LF next belongs to it
  size_t textLeft_ = SIZE_MAX;  // what LimitText still allows
  bool textGoesOn_ = false;
  ShortString<255> joined_;  // ReadLineView's line when the buffer's end cuts it
  size_t lineLimit_ = ShortString<255>::kMax;
  // ForEachLine's line when the buffer's end cuts it, padded.
  char joinedPadded_[kViewPaddingBefore + kLongestLineLimit + kViewPaddingAfter] = {};
};

namespace text_file_internal {

inline constexpr char kCtrlZ = 26;  // the end of a text file, wherever it stands

// The first CR, LF or Ctrl-Z in [at, end), or end; the bytes up to 15 past
// end may be read (the reader's buffer is padded). Where the machine has
// SSE2 (every x86-64 has), sixteen bytes are compared with all three at once;
// elsewhere eight bytes are tested at a time, first whether any is a control
// byte at all, which text seldom holds but at its line end, and only then
// which is which (bytes in memory order are the word's from the low end up
// on a little-endian machine; a big-endian one goes byte by byte). One path
// per build: bench/line_perftest gives 7.6 ns per line for SSE2, 9.6 for the
// words and 34 byte by byte. The readers of lines one at a time use it; the
// loop over a buffer's lines takes their ends from marks (WholeLines).
#if KW_VECTOR_SSE2
inline const char* FindLineEnd(const char* at, const char* end) {
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i ctrlZ = _mm_set1_epi8(kCtrlZ);
  for (; at < end; at += 16) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    __m128i ends = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf)),
                                _mm_cmpeq_epi8(bytes, ctrlZ));
    unsigned marks = static_cast<unsigned>(_mm_movemask_epi8(ends));
    if (marks != 0) return std::min(at + std::countr_zero(marks), end);
  }
  return end;
}
#else
inline const char* FindLineEnd(const char* at, const char* end) {
  if constexpr (std::endian::native == std::endian::little) {
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    constexpr uint64_t kHighBits = 0x8080808080808080ull;
    // The high bit of each zero byte of the word. A byte above a zero byte
    // can be marked too, but the lowest mark is always a true zero byte.
    auto zeroBytes = [](uint64_t word) { return (word - kOnes) & ~word & kHighBits; };
    for (; at < end; at += 8) {
      uint64_t word;
      std::memcpy(&word, at, sizeof word);
      // Whether any byte is below 27, the Ctrl-Z, as every line end is.
      if (((word - 27 * kOnes) & ~word & kHighBits) == 0) continue;
      uint64_t marks = zeroBytes(word ^ ('\r' * kOnes)) | zeroBytes(word ^ ('\n' * kOnes)) | zeroBytes(word ^ (kCtrlZ * kOnes));
      if (marks != 0) return std::min(at + std::countr_zero(marks) / 8, end);
    }
    return end;
  } else {
    while (at < end && *at != '\r' && *at != '\n' && *at != kCtrlZ) ++at;
    return at;
  }
}
#endif

}  // namespace text_file_internal

namespace text_file_internal {

// Where the loop over a buffer's whole lines left the reader: at the start
// of the line the buffer's end cuts, or at its end, or at a Ctrl-Z;
// whether the last line ended at a CR whose LF is still to come, and
// whether line asked to stop.
struct WholeLinesTaken {
  const char* at;
  bool pendingLf;
  bool going;
};

// Gives the line [*at, stop), which the CR or LF at stop ends, cut to limit
// bytes, and puts *at behind its end (an LF right after a CR belongs to
// it). False when the loop stops there, *taken saying where: line asked
// to, or the CR is the last byte and its LF is still to come.
template <typename Line>
bool TakeLine(const char** at, const char* stop, const char* end, size_t limit, Line& line, WholeLinesTaken* taken) {
  bool going = line(std::string_view(*at, std::min<size_t>(static_cast<size_t>(stop - *at), limit)));
  *at = stop + 1;
  if (*stop == '\r') {
    if (*at == end) {
      *taken = {*at, true, going};
      return false;
    }
    *at += **at == '\n';
  }
  *taken = {*at, false, going};
  return going;
}

}  // namespace text_file_internal

#if KW_VECTOR_SSE2
namespace text_file_internal {

// Bit i of the result is set where at[i] is a CR, an LF or a Ctrl-Z: 64
// bytes compared sixteen at a time, or 32 with AVX2.
inline uint64_t LineEndMarks(Sse2Lanes, const char* at) {
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i ctrlZ = _mm_set1_epi8(kCtrlZ);
  uint64_t marks = 0;
  for (int part = 0; part < 4; ++part) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * part));
    __m128i ends = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf)),
                                _mm_cmpeq_epi8(bytes, ctrlZ));
    marks |= uint64_t{static_cast<uint32_t>(_mm_movemask_epi8(ends))} << (16 * part);
  }
  return marks;
}

#if KW_VECTOR_AVX2
KW_AVX2 inline uint64_t LineEndMarks(Avx2Lanes, const char* at) {
  const __m256i cr = _mm256_set1_epi8('\r');
  const __m256i lf = _mm256_set1_epi8('\n');
  const __m256i ctrlZ = _mm256_set1_epi8(kCtrlZ);
  uint64_t marks = 0;
  for (int part = 0; part < 2; ++part) {
    __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 32 * part));
    __m256i ends = _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(bytes, cr), _mm256_cmpeq_epi8(bytes, lf)),
                                   _mm256_cmpeq_epi8(bytes, ctrlZ));
    marks |= uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(ends))} << (32 * part);
  }
  return marks;
}
#endif

// Calls line(text) with each whole line of [at, end), each cut to limit
// bytes. The line ends of 64 bytes at a time are found at once, as the bits
// of a word, and the lines taken from the bits: a line costs a count of
// trailing zeros, not a search of its own whose end the processor would
// have to guess (bench/line_perftest: 4.6 against 7.6 ns per line for SSE2,
// 3.8 for AVX2). The LF of a CR LF is a mark too, passed over as one that
// stands before the next line's start.
template <typename Path, typename Line>
WholeLinesTaken WholeLines(const char* at, const char* end, size_t limit, Line& line) {
  for (const char* block = at; block < end; block += 64) {
    uint64_t marks = LineEndMarks(Path{}, block);
    if (end - block < 64) marks &= (uint64_t{1} << (end - block)) - 1;
    while (marks != 0) {
      const char* stop = block + std::countr_zero(marks);
      marks &= marks - 1;
      if (stop < at) continue;  // the LF of a CR LF
      if (*stop == kCtrlZ) {
        bool going = stop == at || line(std::string_view(at, std::min<size_t>(static_cast<size_t>(stop - at), limit)));
        return {stop, false, going};
      }
      WholeLinesTaken taken;
      if (!TakeLine(&at, stop, end, limit, line, &taken)) return taken;
    }
  }
  return {at, false, true};
}

}  // namespace text_file_internal
#else
namespace text_file_internal {

// The same, each line's end searched for from its start.
template <typename Path, typename Line>
WholeLinesTaken WholeLines(const char* at, const char* end, size_t limit, Line& line) {
  while (at < end && *at != kCtrlZ) {
    const char* stop = FindLineEnd(at, end);
    if (stop == end) break;
    if (*stop == kCtrlZ) return {stop, false, line(std::string_view(at, std::min<size_t>(static_cast<size_t>(stop - at), limit)))};
    WholeLinesTaken taken;
    if (!TakeLine(&at, stop, end, limit, line, &taken)) return taken;
  }
  return {at, false, true};
}

}  // namespace text_file_internal
#endif

// The loop runs on a pointer kept in a register: calling a step for each
// line that stores the position and reads the buffer back made whole runs
// 1.5 % slower (lines-4x, fifteen runs).
template <typename Path, typename Line>
bool TextReader::WholeLinesInBuffer(Line& line) {
  text_file_internal::WholeLinesTaken taken =
      text_file_internal::WholeLines<Path>(Data() + start_, Data() + end_, lineLimit_, line);
  start_ = static_cast<size_t>(taken.at - Data());
  pendingLf_ = taken.pendingLf;
  return taken.going;
}

template <typename Path, typename Line>
bool TextReader::ForEachLine(Line&& line) {
  while (!AtEnd()) {
    if (!pendingLf_ && !WholeLinesInBuffer<Path>(line)) return true;
    if (AtEnd()) break;
    // The line the buffer's end cuts, joined with the next buffer's start.
    std::string_view view;
    if (!JoinCutLine(&view)) return false;
    if (!line(view)) return true;
  }
  return !failed_ || failure_.Result();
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
  [[nodiscard]] bool HandOver(DosFile* kept);
  bool is_open() const { return file_.is_open(); }

 private:
  [[nodiscard]] bool Flush();
  void Failed();  // a write failed: this writer's results are failures from here on
  void Begin();

  DosFile file_;
  std::vector<char> buffer_;
  bool failed_ = false;
  FirstFailure failure_;  // the failed write's cause, for every result that reports it
};

#endif  // KW_COMMON_TEXT_FILE_H_
