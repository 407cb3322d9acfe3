// MenuScreen: the viewer's framed menu, which shows a report for F, D or U
// (and C, when the analyser was asked for the callers' report) and ends on
// Esc.
#include "viewer/menu_screen.h"

#include <span>
#include <string>

#include "common/board_files.h"
#include "console/console.h"
#include "viewer/check_reports.h"
#include "viewer/show_report.h"
#include "viewer/waiting_keys.h"

namespace {

// Single-line box drawing characters of code page 865.
constexpr unsigned char kTopLeft = 0xDA;
constexpr unsigned char kTopRight = 0xBF;
constexpr unsigned char kBottomLeft = 0xC0;
constexpr unsigned char kBottomRight = 0xD9;
constexpr unsigned char kHorizontal = 0xC4;
constexpr unsigned char kVertical = 0xB3;
constexpr unsigned char kTeeRight = 0xC3;
constexpr unsigned char kTeeLeft = 0xB4;

constexpr int kFrameTop = 1;
constexpr int kTitleDivider = 3;
constexpr int kFootDivider = 20;
constexpr int kFrameBottom = 22;

constexpr unsigned char kEscape = 27;

// The byte 0xE1 is the sharp s of code page 865, drawn like a beta.
constexpr const char kVersionText[] = "0\xE1" "04";
constexpr const char kMakersNotice[] = "(C) KelpWood BBS - the reports are made by KW_TALLY.";

struct MenuEntry {
  int row;
  const char* text;    // at column 20; its letter at column 21 is the key
  const char* target;  // at column 42
  unsigned char key;
  const char* report;
};

constexpr MenuEntry kMenuEntries[] = {
    {10, "[F]iles ............. ", "[TOP-15] downloads.", 'F', kFilesReportName},
    {11, "[D]ownloaders .......", "[TOP-10] users.", 'D', kDownloadReportName},
    {12, "[U]ploaders .........", "[TOP-10] users.", 'U', kUploadReportName},
    {13, "[C]allers ...........", "[TOP-10] users.", 'C', kCallersReportName},
};
constexpr size_t kBoardEntries = 3;  // the fourth, the callers', only where the report is

// The entries the menu offers: the callers' report's only when the set has one.
std::span<const MenuEntry> EntriesOffered(bool withCallers) {
  return std::span<const MenuEntry>(kMenuEntries, withCallers ? std::size(kMenuEntries) : kBoardEntries);
}

// One row of the frame: a left end, 78 fill characters, a right end.
void FrameRow(int row, unsigned char left, unsigned char fill, unsigned char right) {
  GotoXY(1, row);
  WriteChar(left);
  WriteText(std::string(kScreenColumns - 2, static_cast<char>(fill)));
  WriteChar(right);  // column 80: the cursor moves on to the next row, row 23 at most
}

void DrawFrame() {
  SetColour(kRed);
  FrameRow(kFrameTop, kTopLeft, kHorizontal, kTopRight);
  FrameRow(kFrameBottom, kBottomLeft, kHorizontal, kBottomRight);
  for (int row = kFrameTop + 1; row < kFrameBottom; ++row) {
    GotoXY(1, row);
    WriteChar(kVertical);
    GotoXY(kScreenColumns, row);
    WriteChar(kVertical);
  }
  FrameRow(kTitleDivider, kTeeRight, kHorizontal, kTeeLeft);
  FrameRow(kFootDivider, kTeeRight, kHorizontal, kTeeLeft);
}

void WriteAt(int column, int row, std::string_view text) {
  GotoXY(column, row);
  WriteText(text);
}

void DrawMenu(const AnalysisStamp& stamp, std::span<const MenuEntry> entries) {
  ClearScreen();
  DrawFrame();
  SetColour(kGreen);
  WriteAt(3, 2, std::string("KW_VIEW Version ") + kVersionText);
  WriteAt(44, 2, "KelpWood BBS Information utility");
  WriteAt(3, 21, kMakersNotice);
  SetColour(kGreen);
  WriteAt(22, 6, std::string("System analyzed at ") + stamp.str());
  SetColour(kCyan);
  for (const MenuEntry& entry : entries) {
    WriteAt(20, entry.row, entry.text);
    WriteAt(42, entry.row, entry.target);
  }
  SetColour(kLightMagenta);
  for (const MenuEntry& entry : entries) WriteAt(21, entry.row, std::string(1, entry.key));
  SetColour(kGreen);
  WriteAt(20, 17, "Select item from menu, [ESC] to abort : ");
}

unsigned char UpperCaseLetter(unsigned char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

// The report for a menu key, or nullptr for a key that only redraws the menu.
const char* ReportForKey(unsigned char choice, std::span<const MenuEntry> entries) {
  for (const MenuEntry& entry : entries) {
    if (entry.key == choice) return entry.report;
  }
  return nullptr;
}

}  // namespace

void MenuScreen() {
  const AnalysisStamp stamp = CheckReports();
  const std::span<const MenuEntry> entries = EntriesOffered(CallersReportIsThere());
  for (;;) {
    DrawMenu(stamp, entries);
    unsigned char choice = UpperCaseLetter(ReadOneKey());
    if (choice == kEscape) break;
    if (const char* report = ReportForKey(choice, entries)) ShowReport(ShortString<255>::Cut(report));
  }
  SetColour(kLightGrey);
  ClearScreen();
  ConsoleFlush();
}
