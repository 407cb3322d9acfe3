// The one reading of the transfer log, feeding the user tally and the file
// tally from the same lines, so that all three lists count the same log
// however it changes while the run goes on.
#include "analyser/transfer_tally.h"

#include <algorithm>
#include <array>
#include <span>

#include "analyser/support_routines.h"
#include "common/board_files.h"
#include "common/text_file.h"
#include "console/console.h"

// The fields of a line are taken where the reader's buffer holds it.
static_assert(kLineReadBefore <= TextReader::kViewPaddingBefore && kLineReadAfter <= TextReader::kViewPaddingAfter);

namespace {

constexpr char kFailure[] = "Could not create temporary files !";

// The run's download and upload totals, counted in registers while the log
// is read and added to the record after: the same as counting each line
// into the record, which stops at 2^31 - 1.
struct TransferTotals {
  int64_t downloads = 0;
  int64_t uploads = 0;
  void Count(CounterLanes lanes) {
    downloads += lanes >> 1;
    uploads += lanes & kCountUpload;
  }
  void AddTo(AnalysisRecord* state) const {
    state->downloads = static_cast<int32_t>(std::min<int64_t>(state->downloads + downloads, kCountMax));
    state->uploads = static_cast<int32_t>(std::min<int64_t>(state->uploads + uploads, kCountMax));
  }
};

// Both scratch files get the records as far as the log was read, also after
// a failure, as upserting into each file line by line would have left them.
void WriteUserScratchFiles(TransferTallies* tallies, PhaseStatus* status) {
  std::array<DosFile*, 2> made;
  size_t count = 0;
  for (DosFile* file : {&tallies->uploadScratch, &tallies->downloadScratch}) {
    if (file->is_open()) made[count++] = file;
  }
  status->Check(tallies->users.WriteTo(std::span(made.data(), count)));
}

// The file tally's part of the reading: a download (of a user other than the
// sysop, as every line counted here is) counts for its file.
void TallyFileDownloads(uint8_t kind, const TransferFields& fields, TallyBatch<FileKey, UpsertFileTally>* files) {
  if (kind == kDownloadKind) files->Add(fields);
}

// Lines are counted as the reader finds them in its buffer; only a run
// with options decodes them or leaves any out, and the line loop of a run
// without is made without those steps, on the widest vector path the
// processor has. A table that could not have the memory for a new key ends
// the reading, and the pass fails as it would after a failed read.
template <bool kAsTheBoardWritesThem, typename Path>
void CountLines(TextReader* log, LogReading* reading, AnalysisRecord* state, TransferTallies* tallies,
                PhaseStatus* status) {
  LogLineDecoder decoder(reading->charset);
  decoder.SetUp(log);
  UserTallyTable& users = tallies->users;
  FileTallyTable& files = tallies->files;
  TallyBatch<UserKey, UpsertUserTally> userBatch(&users);
  TallyBatch<FileKey, UpsertFileTally> fileBatch(&files);
  TransferTotals totals;
  status->Check(log->ForEachLine<Path>([&](std::string_view read) {
    std::string_view text = kAsTheBoardWritesThem ? read : decoder.Decode(read);
    TransferFields fields;
    if (!TakeFieldsOfReadLine(Path{}, text, &fields) || fields.IsSysop()) return true;
    if (!kAsTheBoardWritesThem && !reading->CountsTransferLine(text)) return true;
    uint8_t kind = fields.kind();
    totals.Count(LanesOfKind(kind));
    userBatch.Add(fields);
    TallyFileDownloads(kind, fields, &fileBatch);
    return users.ok() && files.ok();
  }));
  userBatch.Run();
  fileBatch.Run();
  totals.AddTo(state);
  if (!users.ok() || !files.ok()) NoteNoMemory();
  status->Check(users.ok() && files.ok());
}

#if KW_VECTOR_AVX2
KW_AVX2_LOOP void CountLinesAvx2(TextReader* log, LogReading* reading, AnalysisRecord* state,
                                 TransferTallies* tallies, PhaseStatus* status) {
  CountLines<true, Avx2Lanes>(log, reading, state, tallies, status);
}
KW_AVX2_LOOP void CountOptionLinesAvx2(TextReader* log, LogReading* reading, AnalysisRecord* state,
                                       TransferTallies* tallies, PhaseStatus* status) {
  CountLines<false, Avx2Lanes>(log, reading, state, tallies, status);
}
#endif

void CountTransfers(TextReader* log, LogReading* reading, AnalysisRecord* state, TransferTallies* tallies,
                    PhaseStatus* status) {
  bool asTheBoardWritesThem = reading->charset == LogCharset::kCp865 && !reading->Filters();
#if KW_VECTOR_AVX2
  if (reading->vectors == VectorPath::kAvx2) {
    (asTheBoardWritesThem ? CountLinesAvx2 : CountOptionLinesAvx2)(log, reading, state, tallies, status);
    return;
  }
#endif
  (asTheBoardWritesThem ? CountLines<true, Sse2Lanes> : CountLines<false, Sse2Lanes>)(log, reading, state, tallies,
                                                                                       status);
}

}  // namespace

// Without memory for a new record the table fails, and with it the pass.
void UpsertUserTally(const TransferFields& fields, uint64_t hash, UserTallyTable* tally) {
  tally->Count(fields, hash, LanesOfKind(fields.kind()));
}

// The record takes the whole head of the line: its key is the line's own,
// so all but the count is the latest line's.
void UpsertFileTally(const TransferFields& fields, uint64_t hash, FileTallyTable* tally) {
  tally->Count(fields, hash, kCountDownload);
}

PhaseStatus TallyUserTransfers(const ShortString<255>& transferLogName, BoardStep takeBoard, LogReading* reading,
                               AnalysisRecord* state, TransferTallies* tallies) {
  PhaseStatus status(kFailure);
  WriteLine("Sorting log-file information ....");
  if (!status.Check(takeBoard())) return status;
  TextReader log;
  status.Check(log.Open(transferLogName.view(), DosFile::Links::kOwnersOnly, DosFile::Wait::kForWriter,
                       TextReader::Bytes::kMappedWhereRegular));
  status.Check(tallies->uploadScratch.Create(kUploadScratchName));
  status.Check(tallies->downloadScratch.Create(kDownloadScratchName));
  tallies->users.Clear();  // both tallies are counted from this reading alone
  tallies->files.Clear();
  if (status.ok()) CountTransfers(&log, reading, state, tallies, &status);
  status.Check(log.Close());
  WriteUserScratchFiles(tallies, &status);
  return status;
}
