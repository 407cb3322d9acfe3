// The text a report page shows: the report read whole, but never more than
// a page can sensibly hold, and never by waiting on a FIFO or a device, so
// that a report that never ends (a link to /dev/zero, a FIFO written for
// ever) cannot lock the viewer.
#ifndef KW_VIEWER_PAGE_TEXT_H_
#define KW_VIEWER_PAGE_TEXT_H_

#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/short_string.h"

// A page holds at most this much of a report's text; real reports are a
// few hundred bytes.
inline constexpr size_t kPageTextLimit = 64 * 1024;

struct PageText {
  std::vector<ShortString<255>> lines;
  bool ok = true;    // false when a file operation failed
  bool cut = false;  // the text went on past kPageTextLimit
};

// Reads the report of that name from the current directory: the text up to
// its end, its first Ctrl-Z or kPageTextLimit bytes, as lines. A read that
// fails (also one that finds a FIFO empty) keeps what was read before it.
// Ctrl-Break is tested between reads.
PageText ReadPageText(const ShortString<255>& reportName);

// The lines of a text by the rules of text files: a line ends at CR (an LF
// right after it belongs to it) or at a lone LF, and a line of more than 255
// characters keeps its first 255. The text ends at its first Ctrl-Z.
std::vector<ShortString<255>> TextLines(std::string_view text);

#endif  // KW_VIEWER_PAGE_TEXT_H_
