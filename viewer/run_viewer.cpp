// KW_VIEW's run: the usage request, -C DIR, the terminal's check and the
// menu. Its one option, -C DIR, shows the board in DIR; anything else on its
// command line but --help, -h and --version is ignored.
#include "viewer/run_viewer.h"

#include <string>
#include <string_view>
#include <vector>

#include "common/program_exit.h"
#include "console/console.h"
#include "platform/command_line.h"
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

void RunViewer(int argc, char** argv, ScreenCheck check) {
  AnswerUsageRequest(argc, argv, ViewUsageTexts());  // --help, -h, --version end here
  EnterBoardDirectory(argc, argv);
  // The menu needs a terminal of at least 80x25 that can place the cursor;
  // without one it says so in one line, before anything is drawn.
  if (check == ScreenCheck::kTerminal) {
    std::string problem = FullScreenProblem();
    if (!problem.empty()) {
      WriteErrorLine("KW_VIEW: " + problem);
      ExitProgram(1);
    }
  }
  ConsoleStart({.keyboard = true});
  MenuScreen();
  ExitProgram(0);
}
