// The top-ten phase's two modes: everything that differs between the upload
// report and the download report. CreateTopTenReport itself is declared in
// analysis_phases.h.
#ifndef KW_ANALYSER_TOP_TEN_REPORT_H_
#define KW_ANALYSER_TOP_TEN_REPORT_H_

#include "analyser/analysis_phases.h"
#include "analyser/top_ten_table.h"

struct TopTenModeTexts {
  const char* progressLine;
  const char* scratchName;
  const char* reportName;
  const char* titleLine;
  int keyOffset;          // the sort's and the choice's key, also the first count column
  int secondCountOffset;
  const char* headingText;
  const char* noEntriesLine;
  const char* fatalMessage;
};

const TopTenModeTexts& ModeTexts(TopTenMode mode);

#endif  // KW_ANALYSER_TOP_TEN_REPORT_H_
