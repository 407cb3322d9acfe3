// KW_TALLY: turns the board's transfer and caller logs into three top lists.
#include "analyser/driver.h"
#include "analyser/usage_text.h"
#include "common/program_exit.h"
#include "platform/command_line.h"

int main(int argc, char** argv) {
  AnswerUsageRequest(argc, argv, TallyUsageTexts());  // --help, -h, --version end here
  SetCommandLine(argc, argv);
  ExitProgram(RunTally());
}
