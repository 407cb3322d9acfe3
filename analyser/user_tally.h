// The per-user tally of the transfer log: one UserTally per user in
// KW_UP.TMP and KW_DN.TMP, two identical files, in the order of each user's
// first accepted line. TallyUserTransfers itself is declared in
// analysis_phases.h.
#ifndef KW_ANALYSER_USER_TALLY_H_
#define KW_ANALYSER_USER_TALLY_H_

#include "analyser/tally_records.h"
#include "analyser/tally_table.h"
#include "analyser/transfer_line.h"
#include "platform/record_file.h"

// The two scratch files the pass holds open, and the records it writes into
// both of them once the log has been read.
struct UserScratchFiles {
  RecordFile uploads;    // KW_UP.TMP
  RecordFile downloads;  // KW_DN.TMP, always the same records
  TallyTable tally{kUserNameOffset};
};

// Counts an accepted line of the user (the upper-cased name, and its hash in
// the table): the user's
// record takes the line's fields, its counters carried on, and the line's
// transfer is counted; a new user's record is appended, its counters
// starting from 0. The fields stay as written until the pass upper-cases
// every record once (UpperCaseHead).
void UpsertUserTally(const TransferFields& fields, std::string_view userName, uint32_t hash, TallyTable* tally);

#endif  // KW_ANALYSER_USER_TALLY_H_
