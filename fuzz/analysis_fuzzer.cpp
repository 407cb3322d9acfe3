// Fuzzes a whole analysis: the input becomes a transfer log and, when its
// first byte says so, a caller log, in a board directory of its own; the
// phases run in this process as KW_TALLY runs them with no arguments, and
// the three reports must be exactly those of the reference model, with no
// scratch file left. A run on sound files never fails, so a failed phase is
// itself a finding.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "analyser/driver.h"
#include "fuzz/work_directory.h"
#include "platform/command_line.h"
#include "tests/support/reference_model.h"

namespace {

[[noreturn]] void Fail(const char* report, const std::string& got, const std::string& want) {
  std::fprintf(stderr, "analysis: %s differs from the model\n--- got:\n%s\n--- want:\n%s\n", report, got.c_str(),
               want.c_str());
  std::abort();
}

// Byte 0: bit 0 set, there is a caller log. Bytes 1-2: where the caller log
// begins in the rest. Inputs shorter than three bytes are a transfer log.
reference_model::Board BoardFor(const uint8_t* data, size_t size) {
  reference_model::Board board;
  std::string bytes(reinterpret_cast<const char*>(data), size);
  if (size < 3) {
    board.transferLog = bytes;
    return board;
  }
  std::string rest = bytes.substr(3);
  size_t split = rest.empty() ? 0 : (static_cast<size_t>(data[1]) | static_cast<size_t>(data[2]) << 8) % (rest.size() + 1);
  board.hasCallerLog = (data[0] & 1) != 0;
  board.transferLog = rest.substr(0, split);
  board.callerLog = rest.substr(split);
  return board;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  EnterWorkDirectory();
  // The progress lines go to the console, here nowhere.
  int null = open("/dev/null", O_WRONLY);
  if (null < 0 || dup2(null, STDOUT_FILENO) < 0) std::abort();
  static char program[] = "KW_TALLY";
  static char* argv[] = {program, nullptr};
  SetCommandLine(1, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const reference_model::Board board = BoardFor(data, size);
  WriteWholeFile("FILES.LOG", board.transferLog);
  if (board.hasCallerLog) {
    WriteWholeFile("ACTIVITY.LOG", board.callerLog);
  } else {
    unlink("ACTIVITY.LOG");
  }
  for (const char* report : kReportNames) unlink(report);

  AnalysisRecord state;
  ResetAnalysisState(&state);
  ResolveLogNames(&state);
  LogReading reading;
  if (!RunAnalysis(&state, &reading).ok()) Fail("the run", "failed", "finished");

  const ReportSet want = reference_model::Analyse(board);
  std::string got = ReadWholeFile("KW_UP10.TXT");
  if (got != want.uploads) Fail("KW_UP10.TXT", got, want.uploads);
  got = ReadWholeFile("KW_DN10.TXT");
  if (got != want.downloads) Fail("KW_DN10.TXT", got, want.downloads);
  got = ReadWholeFile("KW_DNFIL.TXT");
  if (got != want.files) Fail("KW_DNFIL.TXT", got, want.files);
  for (const char* scratch : {"KW_UP.TMP", "KW_DN.TMP", "KW_STAT.TMP"}) {
    if (access(scratch, F_OK) == 0) Fail(scratch, "left behind", "deleted");
  }
  return 0;
}
