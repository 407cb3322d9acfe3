// KW_TALLY's options beside its DOS arguments, for what sysops ask of a
// top-list tool today: the lists of a period, users left out, UTF-8 logs,
// a board named on the command line, the lists for scripts and a web page,
// the top callers and a title for the caller log. Every option is opt-in: a
// run without them is the board's DOS run byte for byte.
//
//   --since=YYMMDD --until=YYMMDD   the days from, to (both included)
//   --month=YYMM                    that calendar month
//   --days=N                        the N days ending today (or --until)
//   --exclude=NAME                  a user left out as the sysop is (repeatable)
//   --exclude-file=FILE             one name a line
//   --log-charset=cp865|utf-8|auto  the logs' characters
//   -C DIR                          run in the board directory DIR
//   --callers                       a fourth report, KW_CALL10.TXT
//   --json=FILE --html=FILE         the lists as JSON and as a web page
//   --caller-log-title=TEXT         the activity line's name for the caller log
//   -q, --quiet                     nothing on the console; a failure only on standard error
//
// An argument "--" ends the options; arguments that are no option are the
// DOS arguments (the logs, '/?'), in their order.
#ifndef KW_ANALYSER_TALLY_OPTIONS_H_
#define KW_ANALYSER_TALLY_OPTIONS_H_

#include <string>
#include <string_view>
#include <vector>

#include "analyser/log_charset.h"
#include "analyser/log_period.h"

struct TallyOptions {
  LogPeriod period;
  std::vector<std::string> excludedNames;  // as given
  std::string excludeFile;                 // empty: none
  LogCharset charset = LogCharset::kCp865;
  std::string directory;                   // -C; empty: the current one
  bool callers = false;
  std::string jsonFile;                    // empty: none
  std::string htmlFile;
  bool titled = false;
  std::string callerLogTitle;              // as given
  bool quiet = false;
};

// Takes the options out of the arguments (argv[1] on), leaving the DOS
// arguments in dosArguments. today is the day --days counts back from. False
// on a wrong option, with the line for standard error in error ("--since:
// 261399 is not a date YYMMDD"); nothing has been read or written then.
[[nodiscard]] bool ParseTallyOptions(const std::vector<std::string>& arguments, DayNumber today,
                                     TallyOptions* options, std::vector<std::string>* dosArguments,
                                     std::string* error);

#endif  // KW_ANALYSER_TALLY_OPTIONS_H_
