// The text of a report page, read with a bound and without waiting.
#include "viewer/page_text.h"

#include <string>

#include "console/console.h"
#include "platform/dos_file.h"

namespace {

constexpr size_t kReadSize = 16 * 1024;
constexpr char kCtrlZ = 26;

}  // namespace

std::vector<ShortString<255>> TextLines(std::string_view text) {
  text = text.substr(0, text.find(kCtrlZ));
  std::vector<ShortString<255>> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find_first_of("\r\n", at);
    lines.push_back(ShortString<255>::Cut(text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at)));
    if (end == std::string_view::npos) break;
    at = end + 1;
    // Taking the LF with its CR keeps one line end from making an extra empty line: "a\r\n\r\nb"
    // gives "a", "" and "b". A line end that closes the text adds no line after it.
    if (text[end] == '\r' && at < text.size() && text[at] == '\n') ++at;
  }
  return lines;
}

PageText ReadPageText(const ShortString<255>& reportName) {
  PageText page;
  DosFile file;
  if (!file.OpenExisting(reportName.view(), DosFile::Access::kRead, DosFile::Links::kFollow, DosFile::Wait::kNever)) {
    page.ok = false;
    return page;
  }
  std::string text;
  char buffer[kReadSize];
  for (;;) {
    ConsoleCheckBreak();
    size_t got = 0;
    if (!file.Read(buffer, sizeof buffer, &got)) {
      page.ok = false;
      break;
    }
    if (got == 0) break;
    text.append(buffer, got);
    // Earlier reads held no Ctrl-Z, or the loop would have ended, so only the new bytes are
    // searched.
    size_t ctrlZ = text.find(kCtrlZ, text.size() - got);
    if (ctrlZ != std::string::npos) text.resize(ctrlZ);  // the end of the text
    // Tested after the Ctrl-Z cut: four full reads make exactly 65536 bytes, which passes, and a
    // fifth that begins with Ctrl-Z still leaves cut false.
    if (text.size() > kPageTextLimit) {
      page.cut = true;
      text.resize(kPageTextLimit);
      break;
    }
    if (ctrlZ != std::string::npos) break;
  }
  // A failed close clears ok, yet the lines are still returned.
  if (!file.Close()) page.ok = false;
  page.lines = TextLines(text);
  return page;
}
