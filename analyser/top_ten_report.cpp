// The top-ten phase: a user scratch file sorted by the mode's count, the up
// to ten users with a count above zero, their calls from the caller log, and
// the report; the scratch file is deleted after a successful report.
#include "analyser/top_ten_report.h"

#include "analyser/analysis_state.h"
#include "analyser/caller_log.h"
#include "analyser/debug_trace.h"
#include "analyser/fatal_error.h"
#include "analyser/run_files.h"
#include "analyser/scratch_sort.h"
#include "analyser/sort_trace.h"
#include "analyser/support_routines.h"
#include "analyser/top_ten_lines.h"
#include "console/console.h"
#include "platform/record_file.h"
#include "platform/text_file.h"

namespace {

constexpr TopTenModeTexts kUploadTexts = {
    "Creating upload statistics ....", kUploadScratchName, kUploadReportName, "TOP 10 UPLOADERS",
    kUploadsOffset, kDownloadsOffset, "       Uploads         Dnloads         Calls",
    "No uploads in logfile !", "Could not create upload statistics !"};

constexpr TopTenModeTexts kDownloadTexts = {
    "Creating download statistics ....", kDownloadScratchName, kDownloadReportName, "TOP 10 DOWNLOADERS",
    kDownloadsOffset, kUploadsOffset, "       Dnloads         Uploads         Calls",
    "No downloads in logfile !", "Could not create download statistics !"};

int32_t Counter(const UserTally& tally, int offset) {
  return offset == kUploadsOffset ? tally.uploads : tally.downloads;
}

class TopTenReport {
 public:
  explicit TopTenReport(const TopTenModeTexts& mode)
      : mode_(mode), sort_(&scratch_, mode.keyOffset, debugTrace ? &trace_ : nullptr) {}

  void Run() {
    WriteLine(mode_.progressLine);
    Tested(scratch_.Open(mode_.scratchName));
    Tested(report_.Create(mode_.reportName));
    if (debugTrace) trace_.Create();
    Tested(report_.WriteLine(mode_.titleLine));
    int32_t count = 0;
    Tested(scratch_.Size(&count));
    // A successful report reads only the first ten places; the trace shows
    // every comparison, so a traced build sorts the whole file.
    if (ok_ && count >= 2) sort_.Begin(count, debugTrace ? count : TopTenTable::kCapacity, &ok_);
    trace_.WriteLine();
    ChooseEntries();
    if (table_.count == 0) {
      Tested(report_.WriteLine(mode_.noEntriesLine));
    } else {
      ScanCallerLog(table_.count, table_);
      WriteEntries();
      WriteTotals();
    }
    trace_.WriteLine();
    CloseFiles();
    if (trace_.TakeFailure()) ok_ = false;
    if (!ok_) FatalError(mode_.fatalMessage);
    EraseQuietly(mode_.scratchName);
    if (!debugTrace) EraseQuietly(kTraceName);
  }

 private:
  // A failed operation, or a trace failure since the last test, clears the flag.
  void Tested(bool result) {
    if (!result) ok_ = false;
    if (trace_.TakeFailure()) ok_ = false;
  }

  // Records whose key is 0 or less are passed over. With only the first ten
  // places sorted this takes the same entries as after the full sort: the
  // users with a key above 0 come first in the sorted order, so the first ten
  // of them stand in those places, and any place after holds a key no larger
  // than place ten's.
  void ChooseEntries() {
    Tested(scratch_.Seek(0));
    table_.count = 0;
    while (table_.count < TopTenTable::kCapacity && !scratch_.AtEnd() && ok_) {
      RecordBytes record{};
      Tested(scratch_.Read(&record));
      if (!ok_ || RecordCounter(record, mode_.keyOffset) <= 0) continue;
      table_.count++;
      table_.Entry(table_.count) = DecodeUserTally(record);
      trace_.WriteLine(TraceChoiceLine(table_.Entry(table_.count)).view());
    }
  }

  void WriteEntries() {
    Tested(report_.WriteLine(TopTenHeadingLine(mode_.headingText).view()));
    Tested(report_.WriteLine());
    for (int i = 1; i <= table_.count; ++i) {
      const UserTally& entry = table_.Entry(i);
      ShortString<255> line = TopTenEntryLine(i, entry.userName, Counter(entry, mode_.keyOffset),
                                              Counter(entry, mode_.secondCountOffset), entry.calls);
      Tested(report_.WriteLine(line.view()));
    }
  }

  void WriteTotals() {
    if (AnalysisState.callerLogName.empty() || AnalysisState.calls <= 0) return;
    Tested(report_.WriteLine());
    Tested(report_.WriteLine(ActivityLine(AnalysisState.callerLogName, AnalysisState.firstCallStamp).view()));
    Tested(report_.WriteLine());
    Tested(report_.WriteLine(DownloadTotalsLine(AnalysisState.downloads, AnalysisState.calls).view()));
    Tested(report_.WriteLine(UploadTotalsLine(AnalysisState.uploads, AnalysisState.newUsers).view()));
    Tested(report_.WriteLine());
  }

  // The report is closed before the scratch file: neither close touches the
  // other's file, so their order shows nowhere on disk, and this way every
  // outcome but the scratch file's own write-back is known before it is
  // written back. A phase that has failed keeps its scratch file, which must
  // then be the fully sorted one.
  void CloseFiles() {
    Tested(report_.Close());
    if (!ok_) sort_.Complete(&ok_);
    bool closed = scratch_.Close();
    if (!closed) sort_.CompleteAfterFailedClose(mode_.scratchName);
    Tested(closed);
    trace_.Close();
  }

  const TopTenModeTexts& mode_;
  bool ok_ = true;
  RecordFile scratch_;
  TextWriter report_;
  SortTrace trace_;
  ScratchSort sort_;
  TopTenTable table_;
};

}  // namespace

const TopTenModeTexts& ModeTexts(TopTenMode mode) {
  return mode == kDownloadMode ? kDownloadTexts : kUploadTexts;
}

void CreateTopTenReport(TopTenMode mode) {
  TopTenReport report(ModeTexts(mode));
  report.Run();
}
