// The per-user tally of the transfer log: one UserTally per user in
// KW_UP.TMP and KW_DN.TMP, two identical files, in the order of each user's
// first accepted line. TallyUserTransfers itself is declared in
// analysis_phases.h.
#ifndef KW_ANALYSER_USER_TALLY_H_
#define KW_ANALYSER_USER_TALLY_H_

#include "analyser/record_index.h"
#include "analyser/tally_records.h"
#include "analyser/transfer_line.h"
#include "platform/record_file.h"

// The two scratch files the pass holds open, and where each user's record
// stands in them.
struct UserScratchFiles {
  RecordFile uploads;    // KW_UP.TMP, the one searched
  RecordFile downloads;  // KW_DN.TMP, always the same records
  RecordIndex index;
};

// The working record of an accepted line: its fields, counters zero.
UserTally UserTallyFromLine(const TransferLine& line);

// Adds the line's working record to both files: a user's record is replaced
// whole by the latest line's fields with the counters carried on and the
// line's transfer counted; a new user's record is appended. A failed file
// operation clears *ok, never sets it.
void UpsertUserTally(UserTally* working, UserScratchFiles* files, bool* ok);

#endif  // KW_ANALYSER_USER_TALLY_H_
