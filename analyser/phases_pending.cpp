// Placeholder phases until the tally passes and reports land.
#include "analyser/analysis_phases.h"

void TallyUserTransfers(const ShortString<255>&) {}
void CreateTopTenReport(TopTenMode) {}
void CreateFileStatistics(const ShortString<255>&) {}
