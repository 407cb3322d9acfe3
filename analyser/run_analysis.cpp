// RunAnalysis: the phases in their fixed order. The caller-log scan runs
// inside the two top-ten reports.
#include "analyser/analysis_phases.h"
#include "analyser/driver.h"

void RunAnalysis(const ShortString<255>& transferLogName) {
  TallyUserTransfers(transferLogName);
  CreateTopTenReport(kUploadMode);
  CreateTopTenReport(kDownloadMode);
  CreateFileStatistics(transferLogName);
}
