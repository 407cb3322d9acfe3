// KW_TALLY: turns the board's transfer and caller logs into three top lists.
#include "analyser/driver.h"
#include "platform/command_line.h"
#include "platform/program_exit.h"

int main(int argc, char** argv) {
  SetCommandLine(argc, argv);
  ExitProgram(RunTally());
}
