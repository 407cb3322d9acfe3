// The per-file tally of the transfer log: one FileTally per downloaded file
// in KW_STAT.TMP, in the order of each file's first counted download. Only
// downloads by users other than the sysop count.
#ifndef KW_ANALYSER_FILE_TALLY_H_
#define KW_ANALYSER_FILE_TALLY_H_

#include "analyser/tally_records.h"
#include "analyser/tally_table.h"
#include "analyser/transfer_line.h"
#include "platform/record_file.h"
#include "platform/short_string.h"

// The scratch file the pass holds open, and the records it writes into it
// once the log has been read.
struct FileScratchFile {
  RecordFile records;  // KW_STAT.TMP
  TallyTable tally{kFileNameOffset};
};

// Reads the transfer log into KW_STAT.TMP; a failure ends the run with
// "Could not create temporary file !".
void TallyFileDownloads(const ShortString<255>& transferLogName);

// Counts one download of the line's file (the upper-cased name, and its hash
// in the table): its record
// takes the line's fields, the count carried on, or a new file's record is
// appended. The fields stay as written until the pass upper-cases every
// record once (UpperCaseHead).
void UpsertFileTally(const TransferFields& fields, std::string_view fileName, uint32_t hash, TallyTable* tally);

#endif  // KW_ANALYSER_FILE_TALLY_H_
