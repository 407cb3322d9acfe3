// KW_VIEW: shows the analyser's three reports in a full-screen menu. It takes
// no arguments; anything on its command line is ignored.
#include "console/console.h"
#include "platform/program_exit.h"
#include "viewer/menu_screen.h"

int main() {
  ConsoleStart({.keyboard = true});
  MenuScreen();
  ExitProgram(0);
}
