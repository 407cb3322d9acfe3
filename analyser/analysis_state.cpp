// The run-wide record, in static storage and so zeroed at start.
#include "analyser/analysis_state.h"

AnalysisRecord AnalysisState;

void ResetAnalysisState() {
  AnalysisState.callerLogName = "";
  AnalysisState.firstCallStamp = "";
  AnalysisState.calls = 0;
  AnalysisState.newUsers = 0;
  AnalysisState.downloads = 0;
  AnalysisState.uploads = 0;
}
