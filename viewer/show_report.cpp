// ShowReport: one report copied to the screen as the analyser wrote it,
// until the operator presses a key.
#include "viewer/show_report.h"

#include "common/text_file.h"
#include "console/console.h"
#include "viewer/waiting_keys.h"

namespace {

// A page holds at most this much of a report's text (real reports are a few
// hundred bytes), so that a report that never ends (a link to /dev/zero, a
// FIFO written for ever) cannot lock the viewer.
constexpr size_t kPageTextLimit = 64 * 1024;

// A screen's worth of lines between two looks for a Ctrl-Break, so that a
// long page on a slow terminal can still be broken off.
constexpr int kLinesBetweenBreakChecks = 25;

constexpr const char kCutLine[] = "*** The report goes on; a page shows only its first 64 KiB. ***";

}  // namespace

void ShowReport(const ShortString<255>& reportName) {
  ClearScreen();
  SetColour(kCyan);
  // Opened and read without waiting: a FIFO nobody writes is an empty page,
  // and one whose writer has nothing yet ends the page with the error line.
  // Another account's link is not followed, and a device is never opened (a
  // serial line hangs up its caller when it is closed, a watchdog is armed
  // by an open): either is a page that cannot be read.
  TextReader report;
  bool ok = report.Open(reportName.view(), DosFile::Links::kOwnersOnlyNoDevices, DosFile::Wait::kNever);
  report.LimitText(kPageTextLimit);
  // The lines go to the screen one after another; the screen scrolls when
  // they pass the last row. A line whose read failed is still shown with
  // what was read of it.
  for (int shown = 0; ok && !report.AtEnd(); ++shown) {
    if (shown % kLinesBetweenBreakChecks == 0) ConsoleCheckBreak();
    ShortString<255> line;
    if (!report.ReadLine(&line)) ok = false;
    WriteLine(line.view());
  }
  if (report.TextGoesOn()) WriteLine(kCutLine);
  if (report.is_open() && !report.Close()) ok = false;
  if (!ok) WriteLine((ShortString<255>("Error reading file ") + reportName + " !").view());
  WriteLineEnd();
  SetColour(kYellow);
  WriteText("Press any key to continue .... ");
  ReadOneKey();  // every key ends the page, a function key taken whole
}
