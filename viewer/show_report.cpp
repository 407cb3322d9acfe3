// ShowReport: one report copied to the screen as the analyser wrote it,
// until the operator presses a key.
#include "viewer/show_report.h"

#include "console/console.h"
#include "platform/text_file.h"
#include "viewer/waiting_keys.h"

namespace {

// Copies the report's lines to the screen, one after another; the screen
// scrolls when they pass the last row. A line whose read failed is still
// shown with what was read of it. False when any file operation failed.
bool CopyReportLines(const ShortString<255>& reportName) {
  TextReader report;
  if (!report.Open(reportName.view())) return false;
  bool ok = true;
  while (ok && !report.AtEnd()) {
    ShortString<255> line;
    if (!report.ReadLine(&line)) ok = false;
    WriteLine(line.view());
  }
  if (!report.Close()) ok = false;
  return ok;
}

}  // namespace

void ShowReport(const ShortString<255>& reportName) {
  ClearScreen();
  SetColour(kCyan);
  if (!CopyReportLines(reportName)) {
    WriteLine((ShortString<255>("Error reading file ") + reportName + " !").view());
  }
  WriteLineEnd();
  SetColour(kYellow);
  WriteText("Press any key to continue .... ");
  ReadOneKey();  // every key ends the page, a function key taken whole
}
