// The top-ten phase: a user scratch file sorted by the mode's count, the up
// to ten users with a count above zero, their calls from the caller log, and
// the report; the scratch file is deleted after a successful report.
#include "analyser/top_ten_report.h"

#include <algorithm>
#include <new>

#include "analyser/caller_log.h"
#include "analyser/debug_trace.h"
#include "analyser/exchange_sort.h"
#include "analyser/report_file.h"
#include "analyser/sorted_tally.h"
#include "analyser/support_routines.h"
#include "common/board_files.h"
#include "common/phase_status.h"
#include "common/text_file.h"
#include "console/console.h"
#include "platform/file_names.h"

namespace {

// Everything that differs between the upload report and the download report.
struct ReportMode {
  const char* progressLine;
  const char* scratchName;
  const char* reportName;
  const char* reportNewName;
  const char* titleLine;
  int keyOffset;          // the sort's and the choice's key, also the first count column
  int secondCountOffset;  // the other mode's key
  const char* headingText;
  const char* noEntriesLine;
  const char* fatalMessage;
};

constexpr ReportMode kUploadTexts = {
    .progressLine = "Creating upload statistics ....",
    .scratchName = kUploadScratchName,
    .reportName = kUploadReportName,
    .reportNewName = kUploadReportNewName,
    .titleLine = "TOP 10 UPLOADERS",
    .keyOffset = kUploadsOffset,
    .secondCountOffset = kDownloadsOffset,
    .headingText = "       Uploads         Dnloads         Calls",
    .noEntriesLine = "No uploads in logfile !",
    .fatalMessage = "Could not create upload statistics !",
};

constexpr ReportMode kDownloadTexts = {
    .progressLine = "Creating download statistics ....",
    .scratchName = kDownloadScratchName,
    .reportName = kDownloadReportName,
    .reportNewName = kDownloadReportNewName,
    .titleLine = "TOP 10 DOWNLOADERS",
    .keyOffset = kDownloadsOffset,
    .secondCountOffset = kUploadsOffset,
    .headingText = "       Dnloads         Uploads         Calls",
    .noEntriesLine = "No downloads in logfile !",
    .fatalMessage = "Could not create download statistics !",
};

const ReportMode& TextsOf(TopTenMode mode) { return mode == kDownloadMode ? kDownloadTexts : kUploadTexts; }

constexpr int16_t kHeadingIndent = 29;
constexpr int16_t kEntryNumberWidth = 4;
constexpr int16_t kNameWidth = 25;
constexpr int16_t kCountWidth = 8;
constexpr int16_t kTotalWidth = 6;
constexpr int16_t kLeftHalfWidth = 52;

ShortString<255> Count(int32_t value) { return PadLeft(NumberText(value), kCountWidth, ' '); }

ShortString<255> TotalsLine(std::string_view leftLabel, int32_t left, std::string_view rightLabel, int32_t right) {
  ShortString<255> leftHalf = leftLabel + PadLeft(NumberText(left), kTotalWidth, ' ');
  return PadRight(leftHalf, kLeftHalfWidth, ' ') + rightLabel + PadLeft(NumberText(right), kTotalWidth, ' ');
}

int32_t Counter(const UserTally& tally, int offset) { return offset == kUploadsOffset ? tally.uploads : tally.downloads; }

ShortString<255> TracedPlace(int32_t place) { return PadLeft(ShortString<2>::Cut(NumberText(place + 1).view()), 2, ' '); }

ShortString<255> TracedRecord(const UserTally& tally) {
  ShortString<255> text = PadRight(tally.userName, 20, ' ');
  text += ' ';
  text += static_cast<char>(tally.kind);
  text += PadLeft(NumberText(tally.downloads), 3, ' ');
  return text;
}

// The trace of a sort in DEBUG, written only by a build with kDebugTrace on:
// a line before every comparison, a line after every exchange, and the
// records taken into the table. A failure among its operations is a failure
// of the report.
class SortTrace : public ExchangeSortObserver {
 public:
  SortTrace(PhaseStatus* status, const UserTallyTable* users) : status_(status), users_(users) {}

  // Creates DEBUG, emptying an earlier one; until then the trace writes nothing.
  void Create() {
    active_ = true;
    status_->Check(file_.Create(kTraceName));
  }
  void WriteLine(std::string_view text = {}) {
    if (active_) status_->Check(file_.WriteLine(text));
  }
  void Comparing(int32_t i, int32_t a, int32_t j, int32_t b) override {
    WriteLine(TraceComparisonLine(i, DecodeUserTally(users_->Record(a)), j, DecodeUserTally(users_->Record(b))).view());
  }
  void Exchanged() override { WriteLine("*** Users swapped ***"); }
  void Close() {
    if (active_) status_->Check(file_.Close());
    active_ = false;
  }

 private:
  PhaseStatus* status_;
  const UserTallyTable* users_;
  TextWriter file_;
  bool active_ = false;
};

// The users with a key above zero in the first ten places of the mode's
// sort. With only the first ten places sorted this takes the same users as
// after the full sort: the users with a key above 0 come first in the sorted
// order, so the first ten of them stand in those places, and any place after
// holds a key no larger than place ten's.
template <typename Take>
void ChooseFirstTen(const SortedPlaces& sorted, Take&& take) {
  int taken = 0;
  for (int32_t place = 0; taken < TopTenTable::kCapacity && place < sorted.size(); ++place) {
    if (sorted.keys[static_cast<size_t>(place)] <= 0) continue;
    if (!take(place)) return;
    ++taken;
  }
}

// The trace file DEBUG goes after each report of a build without the trace,
// unless it is one of the logs the run reads.
void EraseTrace(const AnalysisRecord& state) {
  for (const ShortString<255>* log : {&state.transferLogName, &state.callerLogName}) {
    if (!log->empty() && NamesSameFile(kTraceName, log->view())) return;
  }
  EraseQuietly(kTraceName);
}

class TopTenReport {
 public:
  TopTenReport(const ReportMode& mode, const UserTallyTable& users, DosFile scratch, CallerLogReading* callerLog,
               const ReportExtras& extras, AnalysisRecord* state)
      : mode_(mode),
        status_(mode.fatalMessage),
        extras_(extras),
        state_(state),
        callerLog_(callerLog),
        scratch_(&users, std::move(scratch)),
        trace_(&status_, &users) {}

  PhaseStatus Run(DosFile* newReport) {
    WriteLine(mode_.progressLine);
    status_.Check(scratch_.is_open());
    report_.Create(mode_.reportName, mode_.reportNewName, &status_);
    if (extras_.lists != nullptr) report_.CopyInto(Copy(extras_.lists));
    if (kDebugTrace) trace_.Create();
    report_.WriteLine(mode_.titleLine, &status_);
    int32_t count = scratch_.size();
    // A successful report reads only the first ten places; the trace shows
    // every comparison, so a traced build sorts the whole file.
    bool sorting = status_.ok() && count >= 2;
    int32_t places = !sorting ? 0 : kDebugTrace ? count : TopTenTable::kCapacity;
    scratch_.Sort(mode_.keyOffset, places, kDebugTrace && sorting ? &trace_ : nullptr);
    trace_.WriteLine();
    ChooseEntries();
    if (table_.count == 0) {
      report_.WriteLine(mode_.noEntriesLine, &status_);
    } else {
      ScanCallerLog(table_.count, table_, callerLog_, state_);
      WriteEntries();
      WriteTotals();
    }
    if (extras_.HasPeriod()) report_.WriteLine(extras_.period->PeriodLine().view(), &status_);
    trace_.WriteLine();
    report_.HandOver(newReport, &status_);
    trace_.Close();
    if (!status_.ok()) {
      // The scratch file stays, sorted as far as the sort went.
      IgnoreResult(scratch_.Close());  // the phase has failed already
      return status_;
    }
    scratch_.DeleteOrKeep(mode_.scratchName);
    if (!kDebugTrace) EraseTrace(*state_);
    return status_;
  }

 private:
  void ChooseEntries() {
    table_.count = 0;
    if (!status_.ok()) return;
    ChooseFirstTen(scratch_.Order(), [&](int32_t place) {
      table_.count++;
      table_.Entry(table_.count) = DecodeUserTally(scratch_.RecordAt(place));
      trace_.WriteLine(TraceChoiceLine(table_.Entry(table_.count)).view());
      return status_.ok();
    });
  }

  void WriteEntries() {
    report_.WriteLine(TopTenHeadingLine(mode_.headingText).view(), &status_);
    report_.WriteEmptyLine(&status_);
    for (int i = 1; i <= table_.count; ++i) {
      const UserTally& entry = table_.Entry(i);
      ShortString<255> line = TopTenEntryLine(i, entry.userName, Counter(entry, mode_.keyOffset),
                                              Counter(entry, mode_.secondCountOffset), entry.calls);
      report_.WriteLine(line.view(), &status_);
      if (extras_.lists != nullptr) Listed(extras_.lists)->push_back({entry.userName, entry.uploads, entry.downloads, entry.calls});
    }
  }

  ReportCopy* Copy(RunLists* lists) const {
    return &mode_ == &kUploadTexts ? &lists->uploadReport : &lists->downloadReport;
  }
  std::vector<ListedUser>* Listed(RunLists* lists) const {
    return &mode_ == &kUploadTexts ? &lists->uploaders : &lists->downloaders;
  }

  void WriteTotals() { WriteTotalsBlock(*state_, extras_, &report_, &status_); }

  const ReportMode& mode_;
  PhaseStatus status_;
  const ReportExtras& extras_;
  AnalysisRecord* state_;
  CallerLogReading* callerLog_;
  SortedTally<UserKey> scratch_;
  ReportFile report_;
  SortTrace trace_;
  TopTenTable table_;
};

}  // namespace

PhaseStatus CreateTopTenReport(TopTenMode mode, const UserTallyTable& users, DosFile scratch,
                               CallerLogReading* callerLog, const ReportExtras& extras, AnalysisRecord* state,
                               DosFile* newReport) {
  TopTenReport report(TextsOf(mode), users, std::move(scratch), callerLog, extras, state);
  return report.Run(newReport);
}

std::vector<ShortString<kUserNameMax>> TopTenUsers(const UserTallyTable& users) {
  std::vector<ShortString<kUserNameMax>> names;
  for (const ReportMode* mode : {&kUploadTexts, &kDownloadTexts}) {
    SortedPlaces sorted = ExchangeSortPlaces(users.Counters(mode->keyOffset), TopTenTable::kCapacity);
    ChooseFirstTen(sorted, [&](int32_t place) {
      ShortString<kUserNameMax> name = DecodeUserTally(users.Record(sorted.records[static_cast<size_t>(place)])).userName;
      if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
      return true;
    });
  }
  return names;
}

ShortString<255> TopTenHeadingLine(std::string_view headingText) {
  return PadRight(" ", kHeadingIndent, ' ') + headingText;
}

void WriteTotalsBlock(const AnalysisRecord& state, const ReportExtras& extras, ReportFile* report,
                      PhaseStatus* status) {
  if (state.callerLogName.empty() || state.calls <= 0) return;
  report->WriteEmptyLine(status);
  report->WriteLine(ActivityLine(extras.CallerLogShown(state.callerLogName), state.firstCallStamp).view(), status);
  report->WriteEmptyLine(status);
  report->WriteLine(DownloadTotalsLine(state.downloads, state.calls).view(), status);
  report->WriteLine(UploadTotalsLine(state.uploads, state.newUsers).view(), status);
  report->WriteEmptyLine(status);
}

ShortString<255> UserEntryLine(int i, const ShortString<255>& userName, int32_t firstCount, int32_t secondCount,
                               const ShortString<255>& thirdText) {
  ShortString<255> line = PadRight("[" + NumberText(i) + "]", kEntryNumberWidth, ' ');
  line += "  ";
  line += PadRight(userName, kNameWidth, '.');
  line += "   ";
  line += Count(firstCount);
  line += "        ";
  line += Count(secondCount);
  line += "      ";
  line += PadLeft(thirdText, kCountWidth, ' ');
  return line;
}

ShortString<255> TopTenEntryLine(int i, const ShortString<255>& userName, int32_t firstCount, int32_t secondCount,
                                 int32_t calls) {
  return UserEntryLine(i, userName, firstCount, secondCount, calls == 0 ? ShortString<255>("n/a") : NumberText(calls));
}

ShortString<255> ActivityLine(const ShortString<255>& callerLogName, const ShortString<255>& stamp) {
  ShortString<255> line = "System activity from file \"";
  line += callerLogName;
  line += "\", created ";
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

ShortString<255> UploadTotalsLine(int32_t uploads, int32_t newUsers) {
  return TotalsLine("Total uploads   : ", uploads, "New users   : ", newUsers);
}

ShortString<255> TraceComparisonLine(int32_t i, const UserTally& a, int32_t j, const UserTally& b) {
  ShortString<255> line = "x = ";
  line += TracedPlace(i);
  line += "  ";
  line += TracedRecord(a);
  line += "     y = ";
  line += TracedPlace(j);
  line += "  ";
  line += TracedRecord(b);
  return line;
}

ShortString<255> TraceChoiceLine(const UserTally& entry) {
  return PadRight(entry.userName, 25, ' ') + PadLeft(NumberText(entry.downloads), 3, ' ');
}
