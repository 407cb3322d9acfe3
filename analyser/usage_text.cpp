// KW_TALLY's usage text: what it does, its syntax, every option with an
// example, the files it reads and writes, its exit codes and where its
// manual is. Plain ASCII of at most 79 columns, so that it reads the same in
// any terminal and any pipe; with an example for each option it is longer
// than one screen, and reads well through a pager (KW_TALLY --help | less).
#include "analyser/usage_text.h"

#include <string>

#include "analyser/debug_trace.h"

namespace {

// The adjacent literals join into one string, so each line needs its own \n; without it the next
// line would run on from it. The 79 columns are counted in the output, where \n takes none and \"
// takes one, not in the source. The sample dates follow the two-digit year rule given above them:
// 26 lies in 00-79, so --since=261101 is 1 November 2026 and --month=2611 that whole month. The
// text stops within the list of written files, ending its line, so that the DEBUG line can follow
// directly.
constexpr char kHead[] =
    "Usage: KW_TALLY [OPTION]... [TRANSFER_LOG [CALLER_LOG]]\n"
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
    "Options (without any, a run is the board's DOS run, byte for byte):\n"
    "  -C DIR               run in the board directory DIR; relative names (of\n"
    "                       logs and files) then start from DIR\n"
    "  -q, --quiet          nothing on standard output; a failure still writes\n"
    "                       its one line on standard error\n"
    "  --since=YYMMDD       only the days from YYMMDD on (that day included)\n"
    "  --until=YYMMDD       only the days up to YYMMDD (that day included)\n"
    "  --month=YYMM         only that calendar month\n"
    "  --days=N             only the N days ending today (or ending --until)\n"
    "                       Years have two digits: 80-99 are 1980-1999, 00-79\n"
    "                       are 2000-2079. Each report ends with its period.\n"
    "  --exclude=NAME       leave the user out, as the sysop is (repeatable)\n"
    "  --exclude-file=FILE  leave out the users FILE names, one name a line\n"
    "  --log-charset=SET    the logs' characters: cp865 (the default), utf-8,\n"
    "                       or auto (UTF-8 for each line that is valid UTF-8)\n"
    "  --callers            a fourth report, KW_CALL10.TXT: the top 10 callers\n"
    "  --json=FILE          the lists as JSON too, for scripts\n"
    "  --html=FILE          the lists as a web page too\n"
    "  --caller-log-title=TEXT  the name the activity line gives the caller log\n"
    "  --                   the end of the options: only log names follow\n"
    "A value may also come as the next argument (--month 2611, -C month), and\n"
    "-C's joined to it (-Cmonth).\n"
    "\n"
    "Examples:\n"
    "  KW_TALLY -q                             a nightly run: silent, but for a\n"
    "                                          failure's line on standard error\n"
    "  KW_TALLY --since=261101 --until=261115  1 to 15 November 2026\n"
    "  KW_TALLY --month=2611 --callers         November 2026, and the top callers\n"
    "  KW_TALLY --days=7 --exclude=GUEST       the last 7 days, GUEST left out\n"
    "  KW_TALLY --exclude-file=STAFF.TXT       the users STAFF.TXT names left out\n"
    "  KW_TALLY --log-charset=utf-8 NODE.LOG   a transfer log written in UTF-8\n"
    "  KW_TALLY --json=top.json --html=top.html    the lists for scripts and web\n"
    "  KW_TALLY --caller-log-title=Calls FILES.LOG LOGS/CALLS.LOG\n"
    "                                          \"Calls\" for the log's path\n"
    "  KW_TALLY -C month --month=2611 ../FILES.LOG ../ACTIVITY.LOG\n"
    "                                          the month's lists in the board\n"
    "                                          directory month, beside the rest\n"
    "\n"
    "Reads:   the transfer log and the caller log (and --exclude-file's FILE)\n"
    "Writes:  KW_UP10.TXT   the ten users with most uploads\n"
    "         KW_DN10.TXT   the ten users with most downloads\n"
    "         KW_DNFIL.TXT  the fifteen most downloaded files\n"
    "         KW_CALL10.TXT with --callers (a run without it removes it), and\n"
    "                       the --json and --html files: one set, put in\n"
    "                       place whole or not at all\n"
    "         KW_*.TMP, KW_*.NEW, KW_TALLY.LCK and KW_TALLY.PUB while it runs,\n"
    "         then gone\n";

// Used when kDebugTrace is false. DEBUG is then something the run removes, so the line brings its
// own label, padded to nine columns like Reads: and Writes: to keep the entries aligned.
constexpr char kPlainDebugLine[] = "Deletes: DEBUG, if there is one and it is no log of the run\n";
// Used when kDebugTrace is true. DEBUG is then one more file written, so nine spaces stand where a
// label would and the line carries on the Writes: list that ends kHead.
constexpr char kTraceDebugLine[] = "         DEBUG, the trace of the two user sorts (this is a trace build)\n";

// The preprocessor picks a branch before the literals are joined, so the chosen Manual: line
// becomes the end of this same string. Each branch carries the semicolon that ends the
// declaration; a line meant for both platforms belongs above the #ifdef, or in both branches.
constexpr char kTail[] =
    "Exit:    0 when finished (also after '/?' and --help), 1 after an error\n"
    "         (a missing log, a file that cannot be written, a wrong option:\n"
    "         one line on standard error names the file and why), 255 after\n"
    "         Ctrl-C\n"
#ifdef _WIN32
    "Manual:  README.TXT, beside the programs; KW_VIEW shows the reports\n";
#else
    "Manual:  man kw_tally; KW_VIEW shows the reports (man kw_view)\n";
#endif

}  // namespace

// The help text is joined once, at the first call, and being static it outlives the return, as
// anything that merely refers to it needs. Wrapping kHead in std::string makes + a string join,
// since two char arrays cannot be added, and the parentheses keep ?: from taking in the + kTail.
// The version is split after \xE1 because a hex escape takes every hex digit that follows:
// unsplit, 03 would be read into it. As written it is four bytes, the beta being a single code
// page byte and not UTF-8.
UsageTexts TallyUsageTexts() {
  static const std::string help =
      std::string(kHead) + (kDebugTrace ? kTraceDebugLine : kPlainDebugLine) + kTail;
  // As the banner shows it: "ver. 0", a beta, "03".
  return {.programName = "KW_TALLY", .screenVersion = "0\xE1" "03", .help = help};
}
