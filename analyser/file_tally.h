// The per-file tally: one FileTally per downloaded file, counted in the one
// reading of the transfer log (user_tally.h) in the order of each file's
// first counted download, and written into KW_STAT.TMP by the file
// statistics. Only downloads by users other than the sysop count.
#ifndef KW_ANALYSER_FILE_TALLY_H_
#define KW_ANALYSER_FILE_TALLY_H_

#include <cstdint>

#include "analyser/tally_table.h"
#include "analyser/transfer_line.h"

// Counts one download of the line's file (the line's key, of the given
// hash): its record takes the line's fields, the count carried on, or a new
// file's record is appended.
void UpsertFileTally(const TransferFields& fields, uint64_t hash, FileTallyTable* tally);

// Writes the run's file tallies into KW_STAT.TMP; a failure ends the run
// with "Could not create temporary file !".
void TallyFileDownloads();

#endif  // KW_ANALYSER_FILE_TALLY_H_
