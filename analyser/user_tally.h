// The first phase of a run: the one reading of the transfer log. It counts
// every accepted line into the user's UserTally and the run's download and
// upload totals, and every download into the file's FileTally; the user
// tallies go into the two identical scratch files KW_UP.TMP and KW_DN.TMP,
// in the order of each user's first accepted line, and the file tallies
// stay with the run for the file statistics (file_tally.h).
#ifndef KW_ANALYSER_USER_TALLY_H_
#define KW_ANALYSER_USER_TALLY_H_

#include <cstdint>

#include "analyser/tally_table.h"
#include "analyser/transfer_line.h"
#include "platform/short_string.h"

// Reads the transfer log; a failure ends the run with "Could not create
// temporary files !".
void TallyUserTransfers(const ShortString<255>& transferLogName);

// Counts an accepted line of the user (the line's key, of the given hash):
// the user's record takes the line's fields, its counters carried on, and
// the line's transfer is counted; a new user's record is appended, its
// counters starting from 0.
void UpsertUserTally(const TransferFields& fields, uint64_t hash, UserTallyTable* tally);

#endif  // KW_ANALYSER_USER_TALLY_H_
