// The analyser's driver: the program's entry sequence, the help screen, the
// choice of the two logs, the run's steps and phases in their fixed order,
// and FatalError, the single way out of a run that cannot go on.
//
// The run owns its state: the run-wide record AnalysisState (an
// AnalysisRecord, handed to each phase), the tallies, the scratch files and
// the new reports, each held by the step that makes it and handed on to the
// steps that use it. A phase prints its own progress line, closes the files
// it does not hand on, and returns its status; only the run decides to end
// the program, through FatalError with the message of the phase that failed.
#ifndef KW_ANALYSER_DRIVER_H_
#define KW_ANALYSER_DRIVER_H_

#include <cstdint>
#include <string>

#include "analyser/log_reading.h"
#include "common/phase_status.h"
#include "common/short_string.h"

struct AnalysisRecord {
  ShortString<255> transferLogName;  // upper-cased
  ShortString<255> callerLogName;    // upper-cased; empty: no caller log is read
  ShortString<11> firstCallStamp;    // columns 3-13 of the caller log's first line
  int32_t calls = 0;
  int32_t newUsers = 0;
  int32_t downloads = 0;
  int32_t uploads = 0;
};

// What the options ask of a run beside how it reads its logs: the callers'
// report, the lists as JSON and as a web page, the caller log's title.
struct RunRequest {
  bool callers = false;
  std::string jsonFile;  // empty: none
  std::string htmlFile;
  bool titled = false;
  ShortString<255> callerLogTitle;  // in code page 865
  bool quiet = false;               // nothing on the console
};

// Empties callerLogName and firstCallStamp and zeroes the four counters;
// transferLogName is left alone, since ResolveLogNames always sets it.
void ResetAnalysisState(AnalysisRecord* state);

// Writes the white "ERROR :  " line with the text and the bell between empty
// lines and ends the program with exit code 1.
[[noreturn]] void FatalError(const ShortString<255>& text);

// The whole run of KW_TALLY; returns the exit code of a finished run.
int RunTally();
// Shows the help screen and ends the program with exit code 0.
[[noreturn]] void ShowHelp();
// Takes the program's options out of its arguments (tally_options.h) into
// how the run reads its logs, and goes into the board directory -C names. A
// wrong option, or a board or an exclusion file that cannot be had, ends the
// program with one line on standard error and exit code 1, before anything
// is written, deleted or locked.
void TakeOptions(LogReading* reading, RunRequest* request);
// Fills the two log names from the arguments and the defaults; a missing log
// ends the run through FatalError.
void ResolveLogNames(AnalysisRecord* state);
// The run's steps and phases, in their fixed order, on the board in the
// current directory: the status of the first that failed, or success once
// the new reports are in place.
PhaseStatus RunAnalysis(AnalysisRecord* state, LogReading* reading, const RunRequest& request = {});

#endif  // KW_ANALYSER_DRIVER_H_
