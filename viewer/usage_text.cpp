// KW_VIEW's usage text: what it does, its syntax and its option with an
// example, the files it reads, its exit codes and where its manual is.
// Plain ASCII, at most 79 columns and 23 lines: one screen.
#include "viewer/usage_text.h"

namespace {

#ifdef _WIN32
#define KW_BOARD_EXAMPLE "C:\\BBS"
#else
#define KW_BOARD_EXAMPLE "/srv/bbs"
#endif

constexpr char kHelp[] =
    "Usage: KW_VIEW [-C DIR]\n"
    "       KW_VIEW --help | -h | --version\n"
    "\n"
    "Shows the reports that KW_TALLY wrote into the current directory, the board\n"
    "directory, in a full-screen menu: F the files report, D the downloaders, U\n"
    "the uploaders, C the callers (when KW_TALLY --callers made that report), any\n"
    "key back to the menu, Esc ends. It needs a terminal of at least 80x25 with a\n"
    "UTF-8 locale. Other arguments are ignored.\n"
    "\n"
    "  -C DIR        show the board in DIR instead: KW_VIEW -C " KW_BOARD_EXAMPLE "\n"
    "  -h, --help    this text\n"
    "  --version     the version and the licence\n"
    "\n"
    "Reads:   KW_UP10.TXT (its time shows when the analysis was made),\n"
    "         KW_DN10.TXT, KW_DNFIL.TXT, and KW_CALL10.TXT when it is there\n"
    "Writes:  nothing; it creates and deletes no file\n"
    "Exit:    0 after Esc or --help; 1, with a line on standard error saying why,\n"
    "         when a report is missing or no 80x25 terminal is there; 255: Ctrl-C\n"
#ifdef _WIN32
    "Manual:  README.TXT, beside the programs; KW_TALLY makes the reports\n";
#else
    "Manual:  man kw_view; KW_TALLY makes the reports (man kw_tally)\n";
#endif

#undef KW_BOARD_EXAMPLE

}  // namespace

// The version as the menu shows it: "Version 0", a beta, "04".
UsageTexts ViewUsageTexts() {
  return {.programName = "KW_VIEW", .screenVersion = "0\xE1" "04", .help = kHelp};
}
