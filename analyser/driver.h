// The analyser's driver: the run-wide record AnalysisState that the phases
// fill and read, the program's entry sequence, the help screen, the choice of
// the two logs, the order of the phases, and FatalError, the single way out
// of a run that cannot go on.
//
// A phase prints its own progress line, closes the files it does not hand
// on to the run (HeldFiles), and on failure ends the program through
// FatalError instead of returning: a phase that returns has succeeded.
#ifndef KW_ANALYSER_DRIVER_H_
#define KW_ANALYSER_DRIVER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "analyser/tally_table.h"
#include "platform/dos_file.h"
#include "platform/short_string.h"

// What the caller-log scan counted, kept for the second report: one reading
// of the caller log counts the calls of both reports' users.
struct CallerLogCounts {
  bool taken = false;                      // a scan has run
  std::vector<ShortString<25>> names;      // the users whose calls it counted
  std::vector<int32_t> calls;              // their calls, in the same order
  std::vector<ShortString<25>> alsoCount;  // users the next scan counts too
};

// The files a run holds from the phase that makes them to the phase that
// uses them: each is reached again only through its handle, never by its
// name, which another account may have changed in between.
struct HeldFiles {
  DosFile uploadScratch;    // KW_UP.TMP
  DosFile downloadScratch;  // KW_DN.TMP
  DosFile fileScratch;      // KW_STAT.TMP
  // The new reports, written under their temporary names, waiting to replace
  // the previous ones once the last phase has succeeded.
  DosFile uploadReport;
  DosFile downloadReport;
  DosFile filesReport;
};

struct AnalysisRecord {
  ShortString<255> transferLogName;  // upper-cased
  ShortString<255> callerLogName;    // upper-cased; empty: no caller log is read
  ShortString<11> firstCallStamp;    // columns 3-13 of the caller log's first line
  int32_t calls = 0;
  int32_t newUsers = 0;
  int32_t downloads = 0;
  int32_t uploads = 0;

  // What the run carries between its phases beyond the counters: the two
  // tallies counted in the one reading of the transfer log, from which the
  // reports read the records of their scratch files (the per-user one
  // written to KW_UP.TMP and KW_DN.TMP, the per-file one to KW_STAT.TMP by
  // the file statistics); the caller-log counts; the files held open.
  UserTallyTable userTallies;
  FileTallyTable fileTallies;
  CallerLogCounts callerLog;
  HeldFiles held;
};

// One record for the whole run; every phase reaches it.
extern AnalysisRecord AnalysisState;

// Empties callerLogName and firstCallStamp, zeroes the four counters and
// forgets the caller-log counts; transferLogName is left alone, since
// ResolveLogNames always sets it.
void ResetAnalysisState();

// Writes the white "ERROR :  " line with the text and the bell between empty
// lines and ends the program with exit code 1.
[[noreturn]] void FatalError(const ShortString<255>& text);

// The whole run of KW_TALLY; returns the exit code of a finished run.
int RunTally();
// Shows the help screen and ends the program with exit code 0.
[[noreturn]] void ShowHelp();
// Fills the two log names from the arguments and the defaults; a missing log
// ends the run through FatalError.
void ResolveLogNames(AnalysisRecord& state);
// The phases, in their fixed order.
void RunAnalysis(const ShortString<255>& transferLogName);

#endif  // KW_ANALYSER_DRIVER_H_
