// KW_VIEW: shows the analyser's three reports in a full-screen menu. It takes
// no arguments; anything on its command line but --help, -h and --version is
// ignored.
#include <string>

#include "console/console.h"
#include "platform/fault_injection.h"
#include "platform/program_exit.h"
#include "viewer/menu_screen.h"
#include "viewer/usage_text.h"

int main(int argc, char** argv) {
  AnswerUsageRequest(argc, argv, ViewUsageTexts());  // --help, -h, --version end here
  // The menu needs a terminal of at least 80x25 that can place the cursor;
  // without one it says so in one line, before anything is drawn.
  // The fault-test program is driven through pipes, its screen read as
  // plain text.
  if (!FaultSeamLinked()) {
    std::string problem = FullScreenProblem();
    if (!problem.empty()) {
      WriteErrorLine("KW_VIEW: " + problem);
      return 1;
    }
  }
  ConsoleStart({.keyboard = true});
  MenuScreen();
  ExitProgram(0);
}
