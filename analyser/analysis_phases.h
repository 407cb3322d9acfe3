// The phases of an analyser run, in the order RunAnalysis calls them. Each
// phase prints its own progress line, closes its files, and on failure ends
// the program through FatalError instead of returning: a phase that returns
// has succeeded.
#ifndef KW_ANALYSER_ANALYSIS_PHASES_H_
#define KW_ANALYSER_ANALYSIS_PHASES_H_

#include <cstdint>

#include "platform/short_string.h"

// Upload report (mode 0) or download report (mode 1).
using TopTenMode = uint8_t;
constexpr TopTenMode kUploadMode = 0;
constexpr TopTenMode kDownloadMode = 1;

// The transfer log's per-user tally into KW_UP.TMP and KW_DN.TMP.
void TallyUserTransfers(const ShortString<255>& transferLogName);
// KW_UP10.TXT or KW_DN10.TXT from its scratch file.
void CreateTopTenReport(TopTenMode mode);
// The per-file tally and KW_DNFIL.TXT.
void CreateFileStatistics(const ShortString<255>& transferLogName);

#endif  // KW_ANALYSER_ANALYSIS_PHASES_H_
