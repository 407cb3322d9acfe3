// The per-file tally of the transfer log: one FileTally per downloaded file
// in KW_STAT.TMP, in the order of each file's first counted download. Only
// downloads by users other than the sysop count.
#ifndef KW_ANALYSER_FILE_TALLY_H_
#define KW_ANALYSER_FILE_TALLY_H_

#include "analyser/record_index.h"
#include "analyser/tally_records.h"
#include "analyser/transfer_line.h"
#include "platform/record_file.h"
#include "platform/short_string.h"

// The scratch file the pass holds open, and where each file's record stands.
struct FileScratchFile {
  RecordFile records;  // KW_STAT.TMP
  RecordIndex index;
};

// Reads the transfer log into KW_STAT.TMP; a failure ends the run with
// "Could not create temporary file !".
void TallyFileDownloads(const ShortString<255>& transferLogName);

// The working record of a counted line: its fields, downloads zero.
FileTally FileTallyFromLine(const TransferLine& line);

// Counts one download of the working record's file: its record is replaced
// whole by the latest line's fields with the count carried on, or a new
// file's record is appended. A failed file operation clears *ok.
void UpsertFileTally(FileTally* working, FileScratchFile* scratch, bool* ok);

#endif  // KW_ANALYSER_FILE_TALLY_H_
