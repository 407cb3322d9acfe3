// ShowHelp: the syntax screen of KW_TALLY. Its texts are the board's own,
// including the spelling "AcivityLogName" in the note line.
#include "analyser/driver.h"
#include "analyser/version_text.h"
#include "console/console.h"
#include "platform/program_exit.h"

void ShowHelp() {
  SetColour(kLightGrey);
  ClearScreen();
  WriteLine();
  SetColour(kYellow);
  WriteLine(HelpTitleLine().view());
  WriteLine();
  WriteLine();
  SetColour(kCyan);
  WriteLine("KW_TALLY [FilesLogName] [ActivityLogName]");
  WriteLine();
  WriteLine("         \"FilesLogName\"    defaults to FILES.LOG");
  WriteLine("         \"ActivityLogName\" defaults to ACTIVITY.LOG");
  WriteLine();
  WriteLine("Please note : \"FilesLogName\" must NOT be omitted if \"AcivityLogName\"");
  WriteLine("              is used as parameter !");
  SetColour(kLightGrey);
  for (int i = 0; i < 4; ++i) WriteLine();
  ExitProgram(0);
}
