// KW_CALL10.TXT from every caller's calls.
#include "analyser/top_callers_report.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "analyser/report_file.h"
#include "analyser/support_routines.h"
#include "analyser/top_ten_report.h"
#include "common/board_files.h"
#include "console/console.h"

namespace {

constexpr size_t kListed = 10;
constexpr char kHeadingText[] = "         Calls         Uploads       Dnloads";

// The uploads and downloads of each user, by the name a caller-log line
// gives (trailing blanks aside, so that two users whose names differ in
// them alone are one caller).
std::map<std::string, std::pair<int32_t, int32_t>> TransfersByName(const UserTallyTable& users) {
  // Built once for the whole list, so each listed caller costs a map lookup instead of a walk over
  // the user table.
  std::map<std::string, std::pair<int32_t, int32_t>> transfers;
  users.ForEach([&](const RecordBytes& record) {
    UserTally tally = DecodeUserTally(record);
    // A name met for the first time starts at zero and zero. Records that differ only in trailing
    // blanks add up: 2 uploads under one and 3 under the other give 5.
    auto& counts = transfers[std::string(WithoutTrailingBlanks(tally.userName.view()))];
    counts.first = AddCounts(counts.first, tally.uploads);
    counts.second = AddCounts(counts.second, tally.downloads);
  });
  return transfers;
}

// The ten with most calls; a stable sort keeps ties in the order of their
// first call.
std::vector<CallerCount> FirstTen(const EveryCaller& every) {
  // Sorted in a vector of its own, so the reading keeps its callers in the order of their first
  // call.
  std::vector<CallerCount> callers = every.callers();
  // The comparison must stay strict: with >=, equal counts would each come before the other, which
  // the sort does not allow. Calls of 7, 9 and 7 become 9, then the earlier 7, then the later one.
  std::stable_sort(callers.begin(), callers.end(),
                   [](const CallerCount& a, const CallerCount& b) { return a.calls > b.calls; });
  // Only ever shortens the list; with fewer than ten callers all of them stay.
  if (callers.size() > kListed) callers.resize(kListed);
  return callers;
}

}  // namespace

PhaseStatus CreateCallersReport(CallerLogReading* callerLog, const UserTallyTable& users,
                                const ReportExtras& extras, AnalysisRecord* state, DosFile* newReport) {
  PhaseStatus status("Could not create caller statistics !");
  WriteLine("Creating caller statistics ....");
  ReportFile report;
  report.Create(kCallersReportName, kCallersReportNewName, &status);
  if (extras.lists != nullptr) report.CopyInto(&extras.lists->callersReport);
  report.WriteLine("TOP 10 CALLERS", &status);
  // Must come before the list is built and before the totals, which are written from the same
  // state. A reading already taken is used as it is.
  if (!callerLog->logName().empty() && !callerLog->taken()) callerLog->Read(state);
  std::vector<CallerCount> listed;
  if (callerLog->everyCaller() != nullptr) listed = FirstTen(*callerLog->everyCaller());
  // Reached both when there is no count of callers and when the count is empty.
  if (listed.empty()) {
    report.WriteLine("No calls in logfile !", &status);
  } else {
    std::map<std::string, std::pair<int32_t, int32_t>> transfers = TransfersByName(users);
    report.WriteLine(TopTenHeadingLine(kHeadingText).view(), &status);
    report.WriteEmptyLine(&status);
    for (size_t i = 0; i < listed.size(); ++i) {
      // A caller without a record in the user tally gets a new entry here, and so is listed with
      // zero uploads and downloads. The lookup takes the full name, before either cut below.
      auto [uploads, downloads] = transfers[listed[i].name];
      ShortString<255> name = ShortString<255>::Cut(listed[i].name);
      report.WriteLine(UserEntryLine(static_cast<int>(i + 1), name, listed[i].calls, uploads, NumberText(downloads)).view(),
                       &status);
      if (extras.lists != nullptr) {
        extras.lists->callers.push_back({ShortString<kUserNameMax>::Cut(listed[i].name), uploads, downloads, listed[i].calls});
      }
    }
    WriteTotalsBlock(*state, extras, &report, &status);
  }
  if (extras.HasPeriod()) report.WriteLine(extras.period->PeriodLine().view(), &status);
  report.HandOver(newReport, &status);
  return status;
}
