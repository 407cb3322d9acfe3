// The per-line work of reading the transfer log, in nanoseconds per line:
// finding each line's end, and taking the line's fields upper-cased and
// hashing both keys. Built twice, as KW_TALLY is built with and without
// KW_PORTABLE, so that the two columns of `make bench` set the vector
// paths against the plain ones; a byte-by-byte line-end loop is the
// reference in both.
//
// One run on the development machine (AMD EPYC, a virtual machine whose
// figures vary by up to half from run to run; 2026-12-22), ns per line:
//   line ends     SSE2 16 bytes at a time 7.7, 8-byte words 9.2, byte by byte 34
//   fields+hash   SSE2 registers 13.5, byte by byte 29.6
#include <cstring>
#include <string>
#include <vector>

#include "analyser/tally_table.h"
#include "analyser/transfer_line.h"
#include "bench/perftest.h"
#include "common/text_file.h"

namespace {

constexpr int kLines = 400000;

#if KW_VECTOR_SSE2
constexpr const char* kLineEndPath = "SSE2, 16 bytes at a time";
constexpr const char* kFieldsPath = "SSE2 registers";
#else
constexpr const char* kLineEndPath = "8-byte words";
constexpr const char* kFieldsPath = "byte by byte";
#endif

using Buffer = perftest::PaddedLog;

Buffer MakeBuffer() {
  perftest::Random random(7);
  return perftest::MakePaddedLog(
      kLines, [&](int) { return perftest::TransferLine(random.Skewed(5000), random.Skewed(10000)); });
}

template <typename Find>
size_t CountLines(const Buffer& buffer, Find find) {
  size_t count = 0;
  const char* end = buffer.end();
  for (const char* at = buffer.begin(); at < end;) {
    const char* stop = find(at, end);
    ++count;
    at = stop + 1;
    if (at < end && *stop == '\r' && *at == '\n') ++at;
  }
  return count;
}

}  // namespace

int main() {
  Buffer buffer = MakeBuffer();
  const double lines = kLines;
  const int rounds = 7;
  std::printf("| per line | path | ns |\n|---|---|---|\n");

  double seconds = perftest::BestSeconds(rounds, [&] {
    perftest::Keep(CountLines(buffer, [](const char* at, const char* end) {
      return text_file_internal::FindLineEnd(at, end);
    }));
  });
  perftest::Row("line ends", kLineEndPath, seconds, lines);
  seconds = perftest::BestSeconds(rounds, [&] {
    perftest::Keep(CountLines(buffer, [](const char* at, const char* end) {
      while (at < end && *at != '\r' && *at != '\n' && *at != 26) ++at;
      return at;
    }));
  });
  perftest::Row("line ends", "byte by byte", seconds, lines);

  HashKeys keys = HashKeys::FromSeed(1);
  seconds = perftest::BestSeconds(rounds, [&] {
    uint64_t hashes = 0;
    for (std::string_view line : buffer.lines) {
      TransferFields fields;
      if (!TakeFieldsOfReadLine(line, &fields)) continue;
      hashes ^= HashKeyWords(fields.KeyOf<UserKey>(), keys) + HashKeyWords(fields.KeyOf<FileKey>(), keys);
    }
    perftest::Keep(hashes);
  });
  perftest::Row("fields upper-cased, both keys hashed", kFieldsPath, seconds, lines);
  return 0;
}
