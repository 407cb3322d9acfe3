// FatalError: the one error line of a run that cannot go on. It removes
// nothing, so scratch files and reports written so far stay for inspection.
#include "analyser/fatal_error.h"

#include "console/console.h"
#include "platform/program_exit.h"

void FatalError(const ShortString<255>& text) {
  WriteLine();
  WriteLine();
  SetColour(kWhite);
  ShortString<255> line = "ERROR :  " + text;
  line += '\a';
  WriteLine(line.view());
  SetColour(kLightGrey);
  WriteLine();
  WriteLine();
  ExitProgram(1);
}
