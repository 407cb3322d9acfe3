// The analyser's driver: the program's entry sequence, the help screen, the
// choice of the two logs and the order of the phases.
#ifndef KW_ANALYSER_DRIVER_H_
#define KW_ANALYSER_DRIVER_H_

#include "analyser/analysis_state.h"
#include "platform/short_string.h"

// The whole run of KW_TALLY; returns the exit code of a finished run.
int RunTally();
// Shows the help screen and ends the program with exit code 0.
[[noreturn]] void ShowHelp();
// Fills the two log names from the arguments and the defaults; a missing log
// ends the run through FatalError.
void ResolveLogNames(AnalysisRecord& state);
// The phases, in their fixed order.
void RunAnalysis(const ShortString<255>& transferLogName);

#endif  // KW_ANALYSER_DRIVER_H_
