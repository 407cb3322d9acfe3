// KW_VIEW: shows the analyser's three reports in a full-screen menu. It takes
// no arguments; anything on its command line but --help, -h and --version is
// ignored.
#include "console/console.h"
#include "platform/program_exit.h"
#include "viewer/menu_screen.h"
#include "viewer/usage_text.h"

int main(int argc, char** argv) {
  AnswerUsageRequest(argc, argv, ViewUsageTexts());  // --help, -h, --version end here
  ConsoleStart({.keyboard = true});
  MenuScreen();
  ExitProgram(0);
}
