// The first phase of a run: the one reading of the transfer log. It counts
// every accepted line into the user's UserTally and the run's download and
// upload totals, and every download into the file's FileTally; the user
// tallies go into the two identical scratch files KW_UP.TMP and KW_DN.TMP,
// in the order of each user's first accepted line, and both tallies are
// handed on for the reports, which read their records from them.
#ifndef KW_ANALYSER_TRANSFER_TALLY_H_
#define KW_ANALYSER_TRANSFER_TALLY_H_

#include <cstdint>

#include "analyser/driver.h"
#include "analyser/log_reading.h"
#include "analyser/tally_table.h"
#include "analyser/transfer_line.h"
#include "common/phase_status.h"
#include "common/short_string.h"
#include "platform/dos_file.h"

// What the reading leaves for the reports: both tallies, and the two user
// scratch files, held open from here on (a name may have been changed by
// another account since).
struct TransferTallies {
  UserTallyTable users;
  FileTallyTable files;
  DosFile uploadScratch;    // KW_UP.TMP
  DosFile downloadScratch;  // KW_DN.TMP
};

// A step of the run that must come after the phase's progress line and
// before its first file is made (taking the board); false when it fails,
// which fails the phase.
using BoardStep = bool (*)();

// Reads the transfer log into the tallies, and the download and upload
// totals into the record, its lines as the reading says (decoded, and those
// the options leave out skipped as the sysop's are); its failure message is
// "Could not create temporary files !".
PhaseStatus TallyUserTransfers(const ShortString<255>& transferLogName, BoardStep takeBoard, LogReading* reading,
                               AnalysisRecord* state, TransferTallies* tallies);

// Counts an accepted line of the user (the line's key, of the given hash):
// the user's record takes the line's fields, its counters carried on, and
// the line's transfer is counted; a new user's record is appended, its
// counters starting from 0.
void UpsertUserTally(const TransferFields& fields, uint64_t hash, UserTallyTable* tally);

// Counts one download of the line's file (the line's key, of the given
// hash): its record takes the line's fields, the count carried on, or a new
// file's record is appended.
void UpsertFileTally(const TransferFields& fields, uint64_t hash, FileTallyTable* tally);

#endif  // KW_ANALYSER_TRANSFER_TALLY_H_
