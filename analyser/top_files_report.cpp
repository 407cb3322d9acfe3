// KW_DNFIL.TXT from the per-file scratch file.
#include "analyser/top_files_report.h"

#include "analyser/report_file.h"
#include "analyser/sorted_tally.h"
#include "analyser/support_routines.h"
#include "analyser/tally_records.h"
#include "common/board_files.h"
#include "console/console.h"

namespace {

class TopFilesReport {
 public:
  TopFilesReport(const FileTallyTable& files, DosFile scratch, const ReportExtras& extras)
      : status_("Could not create file statistics !"), scratch_(&files, std::move(scratch)), extras_(extras) {}

  PhaseStatus Run(DosFile* newReport) {
    status_.Check(scratch_.is_open());
    report_.Create(kFilesReportName, kFilesReportNewName, &status_);
    if (extras_.lists != nullptr) report_.CopyInto(&extras_.lists->filesReport);
    int32_t count = scratch_.is_open() ? scratch_.size() : 0;
    differentFiles_ = count;
    if (count > 0) {
      // The sort runs even when the phase has failed so far; a report that
      // is published lists only the first fifteen places.
      scratch_.Sort(kDownloadsOffset, kTopFilesEntries);
      SumDownloads();
      report_.WriteLine("TOP 15 DOWNLOAD FILES", &status_);
      report_.WriteEmptyLine(&status_);
      ListEntries();
    }
    report_.WriteEmptyLine(&status_);
    report_.WriteLine(TopFilesTotalsLine(totalDownloads_, differentFiles_).view(), &status_);
    if (extras_.HasPeriod()) report_.WriteLine(extras_.period->PeriodLine().view(), &status_);
    if (extras_.lists != nullptr) {
      extras_.lists->downloadSessions = totalDownloads_;
      extras_.lists->differentFiles = differentFiles_;
    }
    report_.HandOver(newReport, &status_);
    if (!status_.ok()) {
      // The scratch file stays, sorted as far as the sort went.
      IgnoreResult(scratch_.Close());  // the phase has failed already
      return status_;
    }
    scratch_.DeleteOrKeep(kFileScratchName);
    return status_;
  }

 private:
  // The total is the same whatever the order, so the partly sorted file gives it too.
  void SumDownloads() {
    for (int32_t downloads : scratch_.Keys()) totalDownloads_ = AddCounts(totalDownloads_, downloads);
  }

  // A zero count is not listed and ends the list.
  void ListEntries() {
    for (int32_t place = 0; place < scratch_.size(); ++place) {
      int entry = place + 1;
      int32_t downloads = scratch_.KeyAt(place);
      if (downloads > 0) {
        FileTally tally = DecodeFileTally(scratch_.RecordAt(place));
        report_.WriteLine(TopFilesEntryLine(entry, tally.fileName, downloads).view(), &status_);
        if (extras_.lists != nullptr) extras_.lists->files.push_back({tally.fileName, downloads});
      }
      if (entry == kTopFilesEntries || !status_.ok() || downloads == 0) break;
    }
  }

  PhaseStatus status_;
  SortedTally<FileKey> scratch_;
  const ReportExtras& extras_;
  ReportFile report_;
  int32_t differentFiles_ = 0;
  int32_t totalDownloads_ = 0;
};

}  // namespace

ShortString<255> TopFilesEntryLine(int i, const ShortString<255>& fileName, int32_t downloads) {
  ShortString<255> line = PadRight("[" + NumberText(i) + "]", 4, ' ');
  line += "    ";
  line += PadRight(fileName, 20, '.');
  line += PadLeft(NumberText(downloads), 8, ' ');
  return line;
}

ShortString<255> TopFilesTotalsLine(int32_t totalDownloads, int32_t differentFiles) {
  return NumberText(totalDownloads) + " download sessions on " + NumberText(differentFiles) + " different files.";
}

// The file gets the records as far as the tally counted them.
PhaseStatus WriteFileScratch(const FileTallyTable& files, DosFile* scratch) {
  PhaseStatus status("Could not create temporary file !");
  status.Check(scratch->Create(kFileScratchName));
  DosFile* written[] = {scratch};
  if (status.ok()) status.Check(files.WriteTo(written));
  return status;
}

PhaseStatus WriteTopFilesReport(const FileTallyTable& files, DosFile scratch, const ReportExtras& extras,
                                DosFile* newReport) {
  TopFilesReport report(files, std::move(scratch), extras);
  return report.Run(newReport);
}

PhaseStatus CreateFileStatistics(const FileTallyTable& files, const ReportExtras& extras, DosFile* newReport) {
  WriteLine("Creating file statistics ....");
  DosFile scratch;
  PhaseStatus status = WriteFileScratch(files, &scratch);
  if (!status.ok()) return status;
  return WriteTopFilesReport(files, std::move(scratch), extras, newReport);
}
