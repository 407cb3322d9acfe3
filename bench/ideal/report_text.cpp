// The reports' lines. A report's lines are short (a line of a ShortString
// report is cut at 255 characters, which none of these reaches with the
// default log names).
#include "bench/ideal/report_text.h"

#include <string_view>

namespace {

// Keeps the first eight characters, so 123456789 gives 12345678 and a minus sign uses up one of
// the eight; no count can then outgrow its 8-wide column.
std::string NumberText(int32_t value) {
  std::string text = std::to_string(value);
  if (text.size() > 8) text.resize(8);
  return text;
}

// Text already at the width or beyond is returned whole, not cut, so an overlong name shifts the
// columns after it.
std::string PadRight(std::string text, size_t width, char fill) {
  if (text.size() < width) text.append(width - text.size(), fill);
  return text;
}

std::string PadLeft(const std::string& text, size_t width, char fill) {
  return text.size() < width ? std::string(width - text.size(), fill) + text : text;
}

// Pascal's Copy: count characters from the 1-based place, fewer or none
// where the text ends earlier.
std::string Sub(const std::string& text, size_t place, size_t count) {
  // Places start at 1, and 0 must not be passed. The test comes first because substr throws when
  // its start lies past the end.
  return place > text.size() ? std::string() : text.substr(place - 1, count);
}

// "[n]"; built by appending (GCC 12 warns falsely on "[" + a string).
std::string Numbered(int number) {
  std::string text = "[";
  text += NumberText(number);
  text += "]";
  return text;
}

void Line(std::string* report, std::string_view text = {}) {
  report->append(text);
  report->append("\r\n");
}

std::string TotalsLine(std::string_view leftLabel, int32_t left, std::string_view rightLabel, int32_t right) {
  // Either left label has 18 characters and the count 6, so the fill runs from 24 to 52 and the
  // right labels line up.
  std::string leftHalf = std::string(leftLabel) + PadLeft(NumberText(left), 6, ' ');
  return PadRight(leftHalf, 52, ' ') + std::string(rightLabel) + PadLeft(NumberText(right), 6, ' ');
}

}  // namespace

std::string TopTenReportText(TopTenKind kind, const std::vector<TopTenEntry>& entries, const ActivityTotals& totals) {
  bool uploads = kind == TopTenKind::kUploads;
  std::string report;
  Line(&report, uploads ? "TOP 10 UPLOADERS" : "TOP 10 DOWNLOADERS");
  // Without entries the report ends here, so the activity block is left out even when a caller log
  // was read.
  if (entries.empty()) {
    Line(&report, uploads ? "No uploads in logfile !" : "No downloads in logfile !");
    return report;
  }
  // The headings end at columns 43, 59 and 73, each one to the right of its count's last digit at
  // 42, 58 and 72.
  Line(&report, std::string(29, ' ') + (uploads ? "       Uploads         Dnloads         Calls"
                                                 : "       Dnloads         Uploads         Calls"));
  Line(&report);
  int number = 0;
  for (const TopTenEntry& entry : entries) {
    std::string line = PadRight(Numbered(++number), 4, ' ') + "  ";
    line += PadRight(entry.userName, 25, '.') + "   ";
    line += PadLeft(NumberText(entry.firstCount), 8, ' ') + "        ";
    line += PadLeft(NumberText(entry.secondCount), 8, ' ') + "      ";
    line += PadLeft(entry.calls == 0 ? std::string("n/a") : NumberText(entry.calls), 8, ' ');
    Line(&report, line);
  }
  if (totals.callerLog && totals.calls > 0) {
    Line(&report);
    std::string activity = "System activity from file \"" + totals.callerLogName + "\", created ";
    // A stamp ABCDEF GHIJ gives EF/CD/AB at GH:IJ, place 7 being skipped. A short stamp leaves
    // parts empty but keeps the separators.
    activity += Sub(totals.stamp, 5, 2) + "/" + Sub(totals.stamp, 3, 2) + "/" + Sub(totals.stamp, 1, 2);
    activity += " at " + Sub(totals.stamp, 8, 2) + ":" + Sub(totals.stamp, 10, 2) + ".";
    // The fixed text and a full stamp take 56 characters, so a log name over 199 loses the line's
    // end. Cutting before Line keeps the CR LF.
    if (activity.size() > 255) activity.resize(255);
    Line(&report, activity);
    Line(&report);
    Line(&report, TotalsLine("Total downloads : ", totals.downloads, "Total calls : ", totals.calls));
    Line(&report, TotalsLine("Total uploads   : ", totals.uploads, "New users   : ", totals.newUsers));
    Line(&report);
  }
  return report;
}

std::string TopFilesReportText(const std::vector<FileEntry>& entries, int32_t totalDownloads, int32_t differentFiles) {
  std::string report;
  // The count of files, not the entries, decides whether title and list appear; at 0 only an empty
  // line and the closing sentence remain.
  if (differentFiles > 0) {
    Line(&report, "TOP 15 DOWNLOAD FILES");
    Line(&report);
    int number = 0;
    for (const FileEntry& entry : entries) {
      Line(&report, PadRight(Numbered(++number), 4, ' ') + "    " + PadRight(entry.fileName, 20, '.') +
                        PadLeft(NumberText(entry.downloads), 8, ' '));
    }
  }
  Line(&report);
  Line(&report, NumberText(totalDownloads) + " download sessions on " + NumberText(differentFiles) +
                    " different files.");
  return report;
}
