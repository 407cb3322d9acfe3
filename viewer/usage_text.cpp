// KW_VIEW's usage text: what it does, its syntax, the files it reads, its
// exit codes and where its manual is. Plain ASCII, at most 79 columns and
// 23 lines: one screen.
#include "viewer/usage_text.h"

namespace {

constexpr char kHelp[] =
    "Usage: KW_VIEW\n"
    "       KW_VIEW --help | -h | --version\n"
    "\n"
    "Shows the three reports that KW_TALLY wrote into the current directory, the\n"
    "board directory, in a full-screen menu: F the files report, D the\n"
    "downloaders, U the uploaders, any key back to the menu, Esc ends. It needs a\n"
    "terminal of at least 80x25 with a UTF-8 locale. Other arguments are ignored.\n"
    "\n"
    "  -h, --help    this text\n"
    "  --version     the version and the licence\n"
    "\n"
    "Reads:   KW_UP10.TXT (its time shows when the analysis was made),\n"
    "         KW_DN10.TXT, KW_DNFIL.TXT\n"
    "Writes:  nothing; it creates and deletes no file\n"
    "Exit:    0 after Esc (also after --help), 1 when a report is missing or\n"
    "         the terminal is not one of at least 80x25, 255 after Ctrl-C\n"
#ifdef _WIN32
    "Manual:  README.TXT, beside the programs; KW_TALLY makes the reports\n";
#else
    "Manual:  man kw_view; KW_TALLY makes the reports (man kw_tally)\n";
#endif

}  // namespace

// The version as the menu shows it: "Version 0", a beta, "04".
UsageTexts ViewUsageTexts() {
  return {.programName = "KW_VIEW", .screenVersion = "0\xE1" "04", .help = kHelp};
}
