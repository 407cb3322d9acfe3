// The start-up sequence of KW_TALLY: console, help test, banner, the two
// logs, the phases and the closing line.
#include "analyser/driver.h"

#include "analyser/support_routines.h"
#include "analyser/version_text.h"
#include "console/console.h"

int RunTally() {
  ConsoleStart();
  // Output goes through the console layer only; there is no video memory
  // to switch away from on this platform.
  SetColour(kLightGrey);
  if (FindSwitch("?") > 0) ShowHelp();
  ResetAnalysisState();
  ClearScreen();
  SetColour(kCyan);
  WriteLine(BannerLine().view());
  SetColour(kLightGrey);
  WriteLine();
  ResolveLogNames(AnalysisState);
  RunAnalysis(AnalysisState.transferLogName);
  WriteLine();
  WriteLine("DONE !, please use KW_VIEW.EXE to view results.");
  WriteLine();
  WriteLine();
  return 0;
}
