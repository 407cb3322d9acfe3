// ShowReport: one report copied to the screen as the analyser wrote it,
// until the operator presses a key.
#include "viewer/show_report.h"

#include "console/console.h"
#include "viewer/page_text.h"
#include "viewer/waiting_keys.h"

namespace {

// A screen's worth of lines between two looks for a Ctrl-Break, so that a
// long page on a slow terminal can still be broken off.
constexpr size_t kLinesBetweenBreakChecks = 25;

constexpr const char kCutLine[] = "*** The report goes on; a page shows only its first 64 KiB. ***";

}  // namespace

void ShowReport(const ShortString<255>& reportName) {
  ClearScreen();
  SetColour(kCyan);
  // The lines go to the screen one after another; the screen scrolls when
  // they pass the last row. A line whose read failed is still shown with
  // what was read of it.
  PageText page = ReadPageText(reportName);
  for (size_t i = 0; i < page.lines.size(); ++i) {
    if (i % kLinesBetweenBreakChecks == 0) ConsoleCheckBreak();
    WriteLine(page.lines[i].view());
  }
  if (page.cut) WriteLine(kCutLine);
  if (!page.ok) WriteLine((ShortString<255>("Error reading file ") + reportName + " !").view());
  WriteLineEnd();
  SetColour(kYellow);
  WriteText("Press any key to continue .... ");
  ReadOneKey();  // every key ends the page, a function key taken whole
}
