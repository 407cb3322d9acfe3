// The character set of the logs. Boards write code page 865, the reports'
// own; boards and door programs on Linux now often write UTF-8. A line is
// decoded before anything else is done with it, so the 255-character cut of
// a line and the 25-character cut of a name count decoded characters; a
// character that code page 865 lacks becomes "?". The reports stay code
// page 865.
#ifndef KW_ANALYSER_LOG_CHARSET_H_
#define KW_ANALYSER_LOG_CHARSET_H_

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "common/text_file.h"

enum class LogCharset {
  kCp865,  // the lines as they are
  kUtf8,   // every line UTF-8; a byte that is no part of a character becomes "?"
  kAuto,   // a line that is valid UTF-8 and holds a byte above 127 is UTF-8, any other code page 865
};

// "cp865", "utf-8" (or "utf8") or "auto", in any letter case.
[[nodiscard]] bool ParseLogCharset(std::string_view name, LogCharset* charset);

// Whether the text is valid UTF-8 holding a byte above 127.
bool IsUtf8Text(std::string_view text);
// The text decoded from UTF-8 into code-page-865 bytes, at most `room` of
// them written to out; returns how many.
size_t DecodeUtf8(std::string_view text, char* out, size_t room);

// Turns the lines a reader gives into code-page-865 lines, with the room
// around each that the line reader gives its own.
class LogLineDecoder {
 public:
  explicit LogLineDecoder(LogCharset charset) : charset_(charset) {}

  // Lets the reader give the whole undecoded line (up to four bytes a
  // character), which this then cuts.
  void SetUp(TextReader* reader) const {
    if (charset_ != LogCharset::kCp865) reader->SetLineLimit(TextReader::kLongestLineLimit);
  }
  // The line in code page 865: the line itself, or its decoding here.
  std::string_view Decode(std::string_view line) {
    if (charset_ == LogCharset::kCp865 || (charset_ == LogCharset::kAuto && !IsUtf8Text(line))) {
      return line.substr(0, std::min(line.size(), kLineMax));
    }
    return std::string_view(decoded_ + TextReader::kViewPaddingBefore,
                            DecodeUtf8(line, decoded_ + TextReader::kViewPaddingBefore, kLineMax));
  }

 private:
  static constexpr size_t kLineMax = 255;
  LogCharset charset_;
  char decoded_[TextReader::kViewPaddingBefore + kLineMax + TextReader::kViewPaddingAfter] = {};
};

#endif  // KW_ANALYSER_LOG_CHARSET_H_
