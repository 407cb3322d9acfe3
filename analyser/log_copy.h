// Logs that are not regular files. A run reads the transfer log twice and
// the caller log once per report, but a pipe (KW_TALLY <(zcat FILES.LOG.gz))
// or a FIFO gives its bytes only once. Such a log is copied, when the run
// first reads it, into a private temporary file, and every reading of that
// log in the run reads the copy; regular files are read directly.
#ifndef KW_ANALYSER_LOG_COPY_H_
#define KW_ANALYSER_LOG_COPY_H_

#include "platform/short_string.h"
#include "platform/text_file.h"

// Opens the named log for reading, or the run's copy of it. False when the
// log cannot be opened, or its copy cannot be made; a copy that failed once
// fails every later reading too, since the log's bytes are gone.
bool OpenLog(TextReader* reader, const ShortString<255>& logName);

#endif  // KW_ANALYSER_LOG_COPY_H_
