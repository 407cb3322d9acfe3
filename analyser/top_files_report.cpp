// KW_DNFIL.TXT from the per-file scratch file.
#include "analyser/top_files_report.h"

#include "analyser/analysis_phases.h"
#include "analyser/fatal_error.h"
#include "analyser/file_tally.h"
#include "analyser/number_text.h"
#include "analyser/run_files.h"
#include "analyser/scratch_sort.h"
#include "analyser/support_routines.h"
#include "analyser/tally_records.h"
#include "console/console.h"
#include "platform/record_file.h"
#include "platform/text_file.h"

namespace {

class TopFilesReport {
 public:
  void Run() {
    Tested(scratch_.Open(kFileScratchName));
    Tested(report_.Create(kFilesReportName));
    int32_t count = 0;
    if (scratch_.is_open()) Tested(scratch_.Size(&count));
    differentFiles_ = count;
    if (count > 0) {
      // The sort runs also when the flag is already clear. A successful
      // report lists only the first fifteen places.
      sort_.Begin(count, kTopFilesEntries, &ok_);
      SumDownloads();
      Tested(scratch_.Seek(0));
      Tested(report_.WriteLine("TOP 15 DOWNLOAD FILES"));
      Tested(report_.WriteLine());
      ListEntries();
    }
    Tested(report_.WriteLine());
    Tested(report_.WriteLine(TopFilesTotalsLine(totalDownloads_, differentFiles_).view()));
    CloseFiles();
    if (!ok_) FatalError("Could not create file statistics !");
    EraseQuietly(kFileScratchName);
  }

 private:
  void Tested(bool result) {
    if (!result) ok_ = false;
  }

  // The total is the same whatever the order, so the partly sorted file gives it too.
  void SumDownloads() {
    Tested(scratch_.Seek(0));
    while (!scratch_.AtEnd()) {
      RecordBytes record{};
      if (!scratch_.Read(&record)) {
        ok_ = false;
        break;
      }
      totalDownloads_ = static_cast<int32_t>(static_cast<uint32_t>(totalDownloads_) +
                                             static_cast<uint32_t>(RecordCounter(record, kDownloadsOffset)));
    }
  }

  // A zero count is not listed and ends the list.
  void ListEntries() {
    int entry = 0;
    for (;;) {
      RecordBytes record{};
      bool read = scratch_.Read(&record);
      Tested(read);
      entry++;
      int32_t downloads = RecordCounter(record, kDownloadsOffset);
      if (read && downloads > 0) {
        FileTally tally = DecodeFileTally(record);
        Tested(report_.WriteLine(TopFilesEntryLine(entry, tally.fileName, downloads).view()));
      }
      if (entry == kTopFilesEntries || !ok_ || scratch_.AtEnd() || downloads == 0) break;
    }
  }

  // As in the top-ten phase: the report is closed first, so that a failed
  // phase can finish the sort of the scratch file it leaves behind.
  void CloseFiles() {
    Tested(report_.Close());
    if (!ok_) sort_.Complete(&ok_);
    bool closed = scratch_.Close();
    if (!closed) sort_.CompleteAfterFailedClose(kFileScratchName);
    Tested(closed);
  }

  bool ok_ = true;
  RecordFile scratch_;
  TextWriter report_;
  ScratchSort sort_{&scratch_, kDownloadsOffset};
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

void CreateFileStatistics(const ShortString<255>& transferLogName) {
  WriteLine("Creating file statistics ....");
  TallyFileDownloads(transferLogName);
  WriteTopFilesReport();
}
