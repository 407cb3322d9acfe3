// The per-line work of reading the transfer log, in nanoseconds per line
// (the best of a few rounds): the log read through TextReader::ForEachLine
// from its file, by 64 KiB reads and from a mapping, with the line ends
// taken from 64-byte marks by SSE2 and by AVX2; the line ends found line by
// line, in SSE2 registers (8-byte words in a portable build) and byte by
// byte; a line's fields taken upper-cased with both keys hashed, on each
// path; and the upper-casing of 32 bytes in registers against the code
// page's table byte by byte. bench/run.sh runs it as built and from a build
// with KW_PORTABLE, whose paths are the plain ones.
//
// One run on the development machine (AMD EPYC, a virtual machine shared
// with other work; 2027-01-02), ns per line:
//   reading 400 000 lines (ForEachLine, a count of the lines)
//     64 KiB reads  SSE2 7.5  AVX2 6.6     mapped  SSE2 6.8  AVX2 5.9
//   line ends from 64-byte marks  SSE2 4.6, AVX2 3.8
//   line ends one by one  SSE2 7.6, 8-byte words 9.6, byte by byte 34
//   fields upper-cased, both keys hashed  SSE2 10.8 (12.6 from six loads
//     upper-cased where each part needs them), AVX2 9.8, byte by byte 25
//   upper-casing 32 bytes  SSE2 2.7, AVX2 1.6, byte by byte (table) 11.4
// and built with KW_PORTABLE: reading 13.8 by reads, 12.7 mapped; the
// reader's loop 11.0 (8-byte words).
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "analyser/tally_table.h"
#include "analyser/transfer_line.h"
#include "analyser/upper_case_sse2.h"
#include "bench/perftest.h"
#include "common/code_page.h"
#include "common/text_file.h"
#include "platform/file_names.h"

namespace {

constexpr int kLines = 400000;

#if KW_VECTOR_SSE2
constexpr const char* kBuiltPath = "SSE2";
constexpr const char* kFieldsPath = "SSE2";
constexpr const char* kLineEndPath = "SSE2, 16 bytes at a time";
#else
constexpr const char* kBuiltPath = "8-byte words";
constexpr const char* kFieldsPath = "byte by byte";
constexpr const char* kLineEndPath = "8-byte words";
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

// The reader's loop over the whole lines of a buffer (64-byte marks; in a
// portable build each line's end searched for).
template <typename Path>
size_t CountWholeLines(const Buffer& buffer) {
  size_t count = 0;
  auto line = [&](std::string_view) {
    ++count;
    return true;
  };
  perftest::Keep(text_file_internal::WholeLines<Path>(buffer.begin(), buffer.end(), 255, line).at);
  return count;
}

// The lines of the file as the tallies' reading gives them.
template <typename Path>
size_t ReadLines(const std::string& file, TextReader::Bytes bytes) {
  TextReader reader;
  size_t lines = 0;
  if (!reader.Open(file, DosFile::Links::kFollow, DosFile::Wait::kForWriter, bytes)) std::exit(1);
  bool read = reader.ForEachLine<Path>([&](std::string_view line) {
    lines += line.size() > 0;
    return true;
  });
  if (!reader.Close() || !read) std::exit(1);
  return lines;
}

template <typename Path>
uint64_t HashFields(const Buffer& buffer, const HashKeys& keys) {
  uint64_t hashes = 0;
  for (std::string_view line : buffer.lines) {
    TransferFields fields;
    if (!TakeFieldsOfReadLine(Path{}, line, &fields)) continue;
    hashes ^= HashKeyWords(fields.KeyOf<UserKey>(), keys) + HashKeyWords(fields.KeyOf<FileKey>(), keys);
  }
  return hashes;
}

#if KW_VECTOR_AVX2
KW_AVX2_LOOP size_t CountWholeLinesAvx2(const Buffer& buffer) { return CountWholeLines<Avx2Lanes>(buffer); }
KW_AVX2_LOOP size_t ReadLinesAvx2(const std::string& file, TextReader::Bytes bytes) {
  return ReadLines<Avx2Lanes>(file, bytes);
}
KW_AVX2_LOOP uint64_t HashFieldsAvx2(const Buffer& buffer, const HashKeys& keys) {
  return HashFields<Avx2Lanes>(buffer, keys);
}
KW_AVX2 uint64_t UpperCaseAvx2(const Buffer& buffer) {
  __m256i sum = _mm256_setzero_si256();
  for (std::string_view line : buffer.lines) sum = _mm256_xor_si256(sum, UpperCase32At(line.data()));
  return static_cast<uint64_t>(_mm256_extract_epi64(sum, 0));
}
#endif

void Reading(const Buffer& buffer, int rounds) {
  const char* where = std::getenv("KW_BENCH_DIR");
  std::string file = std::string(where != nullptr ? where : "/tmp") + "/line_perftest.log";
  std::string text(buffer.begin(), buffer.end());
  std::FILE* out = std::fopen(file.c_str(), "wb");
  if (out == nullptr || std::fwrite(text.data(), 1, text.size(), out) != text.size() || std::fclose(out) != 0) {
    std::exit(1);
  }
  const double lines = kLines;
  for (TextReader::Bytes bytes : {TextReader::Bytes::kRead, TextReader::Bytes::kMappedWhereRegular}) {
    const char* how = bytes == TextReader::Bytes::kRead ? "64 KiB reads" : "mapped";
    std::string what = std::string("reading, ") + how;
    perftest::Row(what.c_str(), kBuiltPath, perftest::BestSeconds(rounds, [&] {
      perftest::Keep(ReadLines<Sse2Lanes>(file, bytes));
    }), lines);
#if KW_VECTOR_AVX2
    if (BestVectorPath() == VectorPath::kAvx2) {
      perftest::Row(what.c_str(), "AVX2", perftest::BestSeconds(rounds, [&] {
        perftest::Keep(ReadLinesAvx2(file, bytes));
      }), lines);
    }
#endif
  }
  if (!EraseFile(file)) std::exit(1);
}

}  // namespace

int main() {
  Buffer buffer = MakeBuffer();
  const double lines = kLines;
  const int rounds = 7;
  std::printf("| per line | path | ns |\n|---|---|---|\n");
  Reading(buffer, rounds);

  const char* wholeLines = KW_VECTOR_SSE2 ? "line ends from 64-byte marks" : "line ends one by one, the reader's loop";
  perftest::Row(wholeLines, kBuiltPath,
                perftest::BestSeconds(rounds, [&] { perftest::Keep(CountWholeLines<Sse2Lanes>(buffer)); }), lines);
#if KW_VECTOR_AVX2
  if (BestVectorPath() == VectorPath::kAvx2) {
    perftest::Row(wholeLines, "AVX2",
                  perftest::BestSeconds(rounds, [&] { perftest::Keep(CountWholeLinesAvx2(buffer)); }), lines);
  }
#endif
  double seconds = perftest::BestSeconds(rounds, [&] {
    perftest::Keep(CountLines(buffer, [](const char* at, const char* end) {
      return text_file_internal::FindLineEnd(at, end);
    }));
  });
  perftest::Row("line ends one by one", kLineEndPath, seconds, lines);
  seconds = perftest::BestSeconds(rounds, [&] {
    perftest::Keep(CountLines(buffer, [](const char* at, const char* end) {
      while (at < end && *at != '\r' && *at != '\n' && *at != 26) ++at;
      return at;
    }));
  });
  perftest::Row("line ends one by one", "byte by byte", seconds, lines);

  HashKeys keys = HashKeys::FromSeed(1);
  perftest::Row("fields upper-cased, both keys hashed", kFieldsPath,
                perftest::BestSeconds(rounds, [&] { perftest::Keep(HashFields<Sse2Lanes>(buffer, keys)); }), lines);
#if KW_VECTOR_AVX2
  if (BestVectorPath() == VectorPath::kAvx2) {
    perftest::Row("fields upper-cased, both keys hashed", "AVX2",
                  perftest::BestSeconds(rounds, [&] { perftest::Keep(HashFieldsAvx2(buffer, keys)); }), lines);
  }
#endif

  // 32 bytes of each line, as the caller-log scan upper-cases a name.
#if KW_VECTOR_SSE2
  perftest::Row("upper-casing 32 bytes", "SSE2", perftest::BestSeconds(rounds, [&] {
    __m128i sum = _mm_setzero_si128();
    for (std::string_view line : buffer.lines) {
      sum = _mm_xor_si128(sum, _mm_xor_si128(UpperCase16At(line.data()), UpperCase16At(line.data() + 16)));
    }
    perftest::Keep(_mm_cvtsi128_si64(sum));
  }), lines);
#endif
#if KW_VECTOR_AVX2
  if (BestVectorPath() == VectorPath::kAvx2) {
    perftest::Row("upper-casing 32 bytes", "AVX2",
                  perftest::BestSeconds(rounds, [&] { perftest::Keep(UpperCaseAvx2(buffer)); }), lines);
  }
#endif
  perftest::Row("upper-casing 32 bytes", "byte by byte (the code page's table)", perftest::BestSeconds(rounds, [&] {
    uint64_t sum = 0;
    char upper[32];
    for (std::string_view line : buffer.lines) {
      UpperCaseBytes(line.data(), sizeof upper, upper);
      uint64_t word;
      std::memcpy(&word, upper + 8, sizeof word);
      sum ^= word;
    }
    perftest::Keep(sum);
  }), lines);
  return 0;
}
