// KW_VIEW: shows the analyser's three reports in a full-screen menu. It takes
// no arguments; anything on its command line is ignored.
#include <string>

#include "console/console.h"
#include "platform/fault_injection.h"
#include "platform/program_exit.h"
#include "viewer/menu_screen.h"

namespace {

// The test build with the fault seam is driven through pipes, its screen read
// as plain text; the delivered program needs a terminal.
constexpr bool kNeedsATerminal = !KW_FAULT_INJECTION;

}  // namespace

int main() {
  // The menu needs a terminal of at least 80x25 that can place the cursor;
  // without one it says so in one line, before anything is drawn.
  if (kNeedsATerminal) {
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
