// KW_VIEW: shows the analyser's three reports in a full-screen menu. Its one
// option, -C DIR, shows the board in DIR; anything else on its command line
// but --help, -h and --version is ignored.
#include <string>
#include <string_view>
#include <vector>

#include "common/program_exit.h"
#include "console/console.h"
#include "platform/command_line.h"
#include "platform/fault_injection.h"
#include "platform/file_names.h"
#include "viewer/menu_screen.h"
#include "viewer/usage_text.h"

namespace {

// -C DIR (or -CDIR), as make takes it: the board directory to show. The
// arguments as the platform gives them, so that a name keeps its letters
// on Windows too.
void EnterBoardDirectory(int argc, char** argv) {
  SetCommandLine(argc, argv);
  std::vector<std::string> arguments = Arguments();
  for (size_t i = 0; i < arguments.size(); ++i) {
    std::string_view argument = arguments[i];
    if (!argument.starts_with("-C")) continue;
    std::string directory = argument.size() > 2     ? std::string(argument.substr(2))
                            : i + 1 < arguments.size() ? arguments[++i]
                                                       : "";
    if (directory.empty()) {
      WriteErrorLine("KW_VIEW: -C: a directory is needed");
      ExitProgram(1);
    }
    if (!ChangeDirectory(directory)) {
      WriteErrorLine("KW_VIEW: -C: " + directory + ": " + LastFailureReason());
      ExitProgram(1);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  AnswerUsageRequest(argc, argv, ViewUsageTexts());  // --help, -h, --version end here
  EnterBoardDirectory(argc, argv);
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
