// KW_TALLY's usage text: what it does, its syntax, the files it reads and
// writes, its exit codes and where its manual is. Plain ASCII, at most 79
// columns and 23 lines, so that it reads the same in any terminal and any
// pipe and fits one screen with the shell's next prompt.
#include "analyser/usage_text.h"

#include <string>

#include "analyser/debug_trace.h"

namespace {

constexpr char kHead[] =
    "Usage: KW_TALLY [TRANSFER_LOG [CALLER_LOG]]\n"
    "       KW_TALLY '/?' | --help | -h | --version\n"
    "Turns a Kelpwood board's transfer log and caller log into three top lists,\n"
    "written into the current directory, the board directory.\n"
    "\n"
    "  TRANSFER_LOG  the transfer log; FILES.LOG when no name is given\n"
    "  CALLER_LOG    the caller log; with no or one name, ACTIVITY.LOG if it\n"
    "                exists (with three or more names only the first counts)\n"
    "  '/?'          the DOS syntax screen (quoted: to the shell /? is a pattern)\n"
    "  -h, --help    this text\n"
    "  --version     the version and the licence\n"
    "Log names are upper-cased and found without regard to letter case; a pipe\n"
    "or FIFO will do as a log. Without a terminal the output is plain text.\n"
    "\n"
    "Reads:   the transfer log and the caller log\n"
    "Writes:  KW_UP10.TXT   the ten users with most uploads\n"
    "         KW_DN10.TXT   the ten users with most downloads\n"
    "         KW_DNFIL.TXT  the fifteen most downloaded files\n"
    "         KW_*.TMP, KW_*.NEW and KW_TALLY.LCK while it runs, then gone\n";

constexpr char kPlainDebugLine[] = "Deletes: DEBUG, if there is one (a trace build writes it)\n";
constexpr char kTraceDebugLine[] = "         DEBUG, the trace of the two user sorts (this is a trace build)\n";

constexpr char kTail[] =
    "Exit:    0 when finished (also after '/?' and --help), 1 after an error\n"
    "         (a missing log, a file that cannot be written), 255 after Ctrl-C\n"
#ifdef _WIN32
    "Manual:  README.TXT, beside the programs; KW_VIEW shows the reports\n";
#else
    "Manual:  man kw_tally; KW_VIEW shows the reports (man kw_view)\n";
#endif

}  // namespace

UsageTexts TallyUsageTexts() {
  static const std::string help =
      std::string(kHead) + (kDebugTrace ? kTraceDebugLine : kPlainDebugLine) + kTail;
  // As the banner shows it: "ver. 0", a beta, "03".
  return {.programName = "KW_TALLY", .screenVersion = "0\xE1" "03", .help = help};
}
