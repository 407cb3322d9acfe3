// Building the top-ten reports' lines.
#include "analyser/top_ten_lines.h"

#include "analyser/number_text.h"
#include "analyser/support_routines.h"

namespace {

// Joins padded pieces into fixed-column report lines, sharing no state between calls. Numbers are
// right-aligned and names filled on the right. Both totals lines go through one helper, so their
// halves start in the same columns.
constexpr int16_t kHeadingIndent = 29;
constexpr int16_t kEntryNumberWidth = 4;
constexpr int16_t kNameWidth = 25;
constexpr int16_t kCountWidth = 8;
constexpr int16_t kTotalWidth = 6;
constexpr int16_t kLeftHalfWidth = 52;

ShortString<255> Count(int32_t value) { return PadLeft(NumberText(value), kCountWidth, ' '); }

// An 18-character label and a six-column number make 24 characters, so 28 blanks follow before the
// right label.
ShortString<255> TotalsLine(std::string_view leftLabel, int32_t left, std::string_view rightLabel,
                            int32_t right) {
  ShortString<255> leftHalf = leftLabel + PadLeft(NumberText(left), kTotalWidth, ' ');
  return PadRight(leftHalf, kLeftHalfWidth, ' ') + rightLabel + PadLeft(NumberText(right), kTotalWidth, ' ');
}

}  // namespace

ShortString<255> TopTenHeadingLine(std::string_view headingText) {
  return PadRight(" ", kHeadingIndent, ' ') + headingText;
}

ShortString<255> TopTenEntryLine(int i, const ShortString<255>& userName, int32_t firstCount,
                                 int32_t secondCount, int32_t calls) {
  ShortString<255> callsText = calls == 0 ? ShortString<255>("n/a") : NumberText(calls);
  // "[1]" gains one blank and "[10]" fills the width, so names start in column 7 either way.
  ShortString<255> line = PadRight("[" + NumberText(i) + "]", kEntryNumberWidth, ' ');
  line += "  ";
  line += PadRight(userName, kNameWidth, '.');
  line += "   ";
  line += Count(firstCount);
  line += "        ";
  line += Count(secondCount);
  line += "      ";
  line += PadLeft(callsText, kCountWidth, ' ');
  return line;
}

ShortString<255> ActivityLine(const ShortString<255>& callerLogName, const ShortString<255>& stamp) {
  ShortString<255> line = "System activity from file \"";
  line += callerLogName;
  line += "\", created ";
  // Positions count from 1: the stamp "940317 1425" gives 17/03/94 at 14:25, position 7 being
  // skipped.
  line += stamp.Sub(5, 2);
  line += "/";
  line += stamp.Sub(3, 2);
  line += "/";
  line += stamp.Sub(1, 2);
  line += " at ";
  line += stamp.Sub(8, 2);
  line += ":";
  line += stamp.Sub(10, 2);
  line += ".";
  return line;
}

ShortString<255> DownloadTotalsLine(int32_t downloads, int32_t calls) {
  return TotalsLine("Total downloads : ", downloads, "Total calls : ", calls);
}

// The blanks before the colons match the label lengths in DownloadTotalsLine, 18 and 14, keeping
// the numbers of both lines aligned.
ShortString<255> UploadTotalsLine(int32_t uploads, int32_t newUsers) {
  return TotalsLine("Total uploads   : ", uploads, "New users   : ", newUsers);
}
