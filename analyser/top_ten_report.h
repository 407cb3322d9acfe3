// The top-ten phase, run twice a run: the upload report KW_UP10.TXT from
// KW_UP.TMP sorted by uploads, then the download report KW_DN10.TXT from
// KW_DN.TMP sorted by downloads. Each sorts its scratch file, takes up to ten
// users with a count above zero into its TopTenTable, has the caller-log scan
// count their calls and writes the report; a traced build writes every
// comparison of the sort into DEBUG.
#ifndef KW_ANALYSER_TOP_TEN_REPORT_H_
#define KW_ANALYSER_TOP_TEN_REPORT_H_

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "analyser/driver.h"
#include "analyser/run_lists.h"
#include "analyser/tally_records.h"
#include "analyser/tally_table.h"
#include "common/phase_status.h"
#include "common/short_string.h"
#include "platform/dos_file.h"

class CallerLogReading;

// Upload report (mode 0) or download report (mode 1).
using TopTenMode = uint8_t;
constexpr TopTenMode kUploadMode = 0;
constexpr TopTenMode kDownloadMode = 1;

// The up to ten users chosen for one report, into which the caller-log scan
// counts their calls.
struct TopTenTable {
  static constexpr int kCapacity = 10;

  // Entries are numbered from 1: entry i is entries[i - 1].
  UserTally& Entry(int i) { return entries[static_cast<size_t>(i - 1)]; }
  const UserTally& Entry(int i) const { return entries[static_cast<size_t>(i - 1)]; }

  uint8_t count = 0;  // entries in use, 0 to 10
  std::array<UserTally, kCapacity> entries;
};

// Sorts the mode's scratch file (held open since the tally made it, its
// records read from the user tally), has the caller-log scan count its
// users' calls, writes the new report into newReport, held open for the run
// to publish, and deletes the scratch file; the options add what the
// extras say. Its failure message is the mode's ("Could not create upload
// statistics !").
PhaseStatus CreateTopTenReport(TopTenMode mode, const UserTallyTable& users, DosFile scratch,
                               CallerLogReading* callerLog, const ReportExtras& extras, AnalysisRecord* state,
                               DosFile* newReport);

// The users both reports list, those of the upload report first: the ones
// whose calls the run's reading of the caller log counts.
std::vector<ShortString<kUserNameMax>> TopTenUsers(const UserTallyTable& users);

// The report's lines, each at most 255 characters. Numbers are number texts
// (at most 8 characters); an entry line is 72 characters when every number
// fits.
// 29 blanks, then the mode's 44-character heading text.
ShortString<255> TopTenHeadingLine(std::string_view headingText);
// Entry i (from 1): its number, the name filled with full stops to 25, the
// two counts of the mode and the calls, "n/a" when there were none.
ShortString<255> TopTenEntryLine(int i, const ShortString<255>& userName, int32_t firstCount,
                                 int32_t secondCount, int32_t calls);
// A user's entry line as the user reports have it: number, name, two counts
// and a third column's text, right-aligned in 8.
ShortString<255> UserEntryLine(int i, const ShortString<255>& userName, int32_t firstCount, int32_t secondCount,
                               const ShortString<255>& thirdText);
// The block of run totals that closes a user report when the caller log
// holds calls: the activity line and the two lines of totals, between
// empty lines.
class ReportFile;
void WriteTotalsBlock(const AnalysisRecord& state, const ReportExtras& extras, ReportFile* report,
                      PhaseStatus* status);
// "System activity from file "NAME", created DD/MM/YY at HH:MM." from the
// caller log's stamp (YYMMDD, a character not read, HHMM); a short stamp
// leaves its pieces short, the separators stay.
ShortString<255> ActivityLine(const ShortString<255>& callerLogName, const ShortString<255>& stamp);
// The two lines of run totals, their right halves from column 53.
ShortString<255> DownloadTotalsLine(int32_t downloads, int32_t calls);
ShortString<255> UploadTotalsLine(int32_t uploads, int32_t newUsers);

// The trace's lines: "x = " place i + 1, A's name, kind and downloads, then
// "y = " the same for place j + 1 and B (the counts shown are the downloads
// in both modes); and a record taken into the table, its name in 25 columns
// and its downloads.
ShortString<255> TraceComparisonLine(int32_t i, const UserTally& a, int32_t j, const UserTally& b);
ShortString<255> TraceChoiceLine(const UserTally& entry);

#endif  // KW_ANALYSER_TOP_TEN_REPORT_H_
