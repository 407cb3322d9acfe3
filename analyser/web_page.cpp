// Writing the web page: the reports' code-page-865 text as the DOS screen
// draws it (control bytes as their glyphs), escaped for HTML.
#include "analyser/web_page.h"

#include <cstdio>

#include "console/cp865_glyphs.h"

namespace {

// The viewer's colours: 4 red for the frame, 2 green for titles, 3 cyan for
// the report pages, on black.
constexpr char kHead[] =
    "<!DOCTYPE html>\n"
    "<html lang=\"en\">\n"
    "<head>\n"
    "<meta charset=\"utf-8\">\n"
    "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'\">\n"
    "<meta name=\"viewport\" content=\"width=device-width\">\n"
    "<title>KelpWood BBS top lists</title>\n"
    "<style>\n"
    "body { margin: 0; padding: 1em; background: #000000; color: #00AAAA;"
    " font-family: \"Courier New\", Courier, monospace; }\n"
    "main { max-width: 82ch; border: 2px solid #AA0000; padding: 0 1ch; }\n"
    "h1, p.analysed { color: #00AA00; font-size: 1em; font-weight: normal; }\n"
    "pre { color: #00AAAA; border-top: 1px solid #AA0000; padding-top: 1em; white-space: pre; }\n"
    "</style>\n"
    "</head>\n"
    "<body>\n"
    "<main>\n"
    "<h1>KelpWood BBS Information utility</h1>\n";

// Closes the main, body and html elements that kHead leaves open, so the two must change together.
constexpr char kTail[] =
    "</main>\n"
    "</body>\n"
    "</html>\n";

// Each source byte is looked at once and the result goes to a separate string, so the ampersand of
// an entity just written is not escaped again: a<b becomes a&lt;b.
void AppendEscaped(const std::string& cp865, std::string* html) {
  for (char c : cp865) {
    switch (c) {
      case '&': *html += "&amp;"; break;
      case '<': *html += "&lt;"; break;
      case '>': *html += "&gt;"; break;
      case '"': *html += "&quot;"; break;
      // Where char is signed, the byte 0x9B would be -101; the cast keeps it at 155.
      default: AppendGlyphUtf8(static_cast<unsigned char>(c), html); break;
    }
  }
}

// The id goes into the attribute unescaped, so it must be a plain literal, different for each
// report.
void AppendReport(const char* id, const ReportCopy& report, std::string* html) {
  // A report that was not made leaves no element, while one made without lines still gives an
  // empty pre.
  if (!report.made) return;
  *html += std::string("<pre id=\"") + id + "\">";
  for (const std::string& line : report.lines) {
    // The line feed after each line is added directly, since the glyph path would draw a control
    // byte as a character.
    AppendEscaped(line, html);
    *html += '\n';
  }
  *html += "</pre>\n";
}

}  // namespace

std::string WebPage(const RunLists& lists, const LocalTime& analysed) {
  std::string html = kHead;
  char stamp[64];
  // With two-digit fields the text takes 59 characters and its terminator, within the 64; the year
  // 1994 shows as 94.
  std::snprintf(stamp, sizeof stamp, "<p class=\"analysed\">System analyzed at %02d/%02d/%02d  %02d:%02d</p>\n",
                analysed.date.day, analysed.date.month, analysed.date.year % 100, analysed.hour, analysed.minute);
  html += stamp;
  AppendReport("uploaders", lists.uploadReport, &html);
  AppendReport("downloaders", lists.downloadReport, &html);
  AppendReport("callers", lists.callersReport, &html);
  AppendReport("files", lists.filesReport, &html);
  return html + kTail;
}
