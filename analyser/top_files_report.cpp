// KW_DNFIL.TXT from the per-file scratch file, and the end of the run's
// reports.
#include "analyser/top_files_report.h"

#include <new>

#include "analyser/driver.h"
#include "analyser/exchange_sort.h"
#include "analyser/file_tally.h"
#include "analyser/report_file.h"
#include "analyser/support_routines.h"
#include "analyser/tally_records.h"
#include "console/console.h"
#include "platform/board_files.h"
#include "platform/file_names.h"
#include "platform/phase_status.h"
#include "platform/record_file.h"

namespace {

constexpr char kFailure[] = "Could not create file statistics !";

class TopFilesReport {
 public:
  void Run() {
    status_.Check(scratch_.Open(std::move(AnalysisState.held.fileScratch)));
    report_.Create(kFilesReportName, kFilesReportNewName, &status_);
    int32_t count = 0;
    if (scratch_.is_open()) status_.Check(scratch_.Size(&count));
    differentFiles_ = count;
    if (count > 0) {
      // The sort runs also when the flag is already clear. A successful
      // report lists only the first fifteen places.
      ExchangeSortPlaces(scratch_.Records(), kDownloadsOffset, kTopFilesEntries);
      SumDownloads();
      status_.Check(scratch_.Seek(0));
      report_.WriteLine("TOP 15 DOWNLOAD FILES", &status_);
      report_.WriteEmptyLine(&status_);
      ListEntries();
    }
    report_.WriteEmptyLine(&status_);
    report_.WriteLine(TopFilesTotalsLine(totalDownloads_, differentFiles_).view(), &status_);
    report_.Close(&AnalysisState.held.filesReport, &status_);
    if (!status_.ok()) {
      // The scratch file stays, sorted as far as the sort went.
      IgnoreResult(scratch_.Close());  // the phase has failed already
      FatalError(kFailure);
    }
    if (EraseFile(kFileScratchName)) {
      IgnoreResult(scratch_.CloseUnchanged());  // the file is gone
    } else {
      IgnoreResult(scratch_.Close());  // the report is made; what is left is only kept
    }
  }

 private:
  // The total is the same whatever the order, so the partly sorted file gives it too.
  void SumDownloads() {
    for (const RecordBytes& record : scratch_.Contents()) {
      totalDownloads_ = AddCounts(totalDownloads_, RecordCounter(record, kDownloadsOffset));
    }
  }

  // A zero count is not listed and ends the list.
  void ListEntries() {
    int entry = 0;
    for (;;) {
      RecordBytes record{};
      bool read = status_.Check(scratch_.Read(&record));
      entry++;
      int32_t downloads = RecordCounter(record, kDownloadsOffset);
      if (read && downloads > 0) {
        FileTally tally = DecodeFileTally(record);
        report_.WriteLine(TopFilesEntryLine(entry, tally.fileName, downloads).view(), &status_);
      }
      if (entry == kTopFilesEntries || !status_.ok() || scratch_.AtEnd() || downloads == 0) break;
    }
  }

  PhaseStatus status_;
  RecordFile scratch_;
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

void WriteTopFilesReport() {
  TopFilesReport report;
  report.Run();
}

// The reports are published only once the last of them is made; a failure
// to put them in place leaves the previous ones.
// Memory refused to the report is the phase's failure, with its message.
void CreateFileStatistics() {
  WriteLine("Creating file statistics ....");
  TallyFileDownloads();
  try {
    WriteTopFilesReport();
  } catch (const std::bad_alloc&) {
    FatalError(kFailure);
  }
  if (!PublishReports()) FatalError(kFailure);
}
