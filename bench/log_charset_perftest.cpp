// Decoding UTF-8 log lines into code page 865 (DecodeUtf8), in nanoseconds
// per line, against the plain decoding it replaced: one byte at a time, each
// character's byte found by a search of the page's upper half. Over lines of
// the transfer log's layout with Nordic names (one or two letters of two
// bytes a line) and over the same lines in ASCII. bench/run.sh runs it as
// built and from a build with KW_PORTABLE (no sixteen-byte copies of the
// ASCII runs).
//
// One run on the development machine (AMD EPYC, 2027-01-02), ns per line:
//   Nordic names  DecodeUtf8 21.0, plain 86.6 (portable: 39.8, 85.2)
//   ASCII         DecodeUtf8  8.9, plain 38.9 (portable: 34.9, 44.2)
#include <string>
#include <string_view>

#include "analyser/log_charset.h"
#include "bench/perftest.h"
#include "common/cp865_unicode.h"
#include "common/vector_path.h"

namespace {

constexpr int kLines = 1 << 20;

const char* const kNames[] = {"Bjørn Åsen", "Ærlig Holm", "Kari Bakke", "Sølvi Kjær", "Trond Nordmann", "Ole Berg"};

// The decoding as it was: the general sequence test for every byte, and the
// page searched for each character's byte.
size_t PlainDecode(std::string_view text, char* out, size_t room) {
  size_t written = 0;
  for (size_t at = 0; at < text.size() && written < room;) {
    auto lead = static_cast<unsigned char>(text[at]);
    size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3 : 4;
    if (at + length > text.size()) length = 1;
    char32_t value = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) value = value << 6 | (static_cast<unsigned char>(text[at + i]) & 0x3F);
    int byte = value < 0x80 ? static_cast<int>(value) : -1;
    for (int b = 0x80; b < 0x100 && byte < 0; ++b) {
      if (Cp865ToUnicode(static_cast<unsigned char>(b)) == value) byte = b;
    }
    out[written++] = byte < 0 ? '?' : static_cast<char>(byte);
    at += length;
  }
  return written;
}

}  // namespace

int main() {
  perftest::Random random(5);
  perftest::PaddedLog nordic = perftest::MakePaddedLog(kLines, [&](int) {
    return std::string("940101 0000 D   F") + std::to_string(random.Next() % 100000) + ".ZIP       " +
           kNames[random.Next() % 6];
  });
  perftest::PaddedLog ascii = perftest::MakePaddedLog(kLines, [&](int) {
    return std::string("940101 0000 D   F") + std::to_string(random.Next() % 100000) + ".ZIP       User number " +
           std::to_string(random.Next() % 1000);
  });
  std::printf("| per line | lines | path | ns |\n|---|---|---|---|\n");
  const char* path = KW_VECTOR_SSE2 ? "SSE2" : "portable";
  char out[TextReader::kViewPaddingBefore + 255 + TextReader::kViewPaddingAfter];
  for (const perftest::PaddedLog* log : {&nordic, &ascii}) {
    const char* lines = log == &nordic ? "Nordic names" : "ASCII";
    auto row = [&](const char* what, double seconds) {
      std::printf("| %s | %s | %s | %.1f |\n", what, lines, path, seconds * 1e9 / kLines);
    };
    row("DecodeUtf8", perftest::BestSeconds(5, [&] {
      size_t total = 0;
      for (std::string_view line : log->lines) total += DecodeUtf8(line, out, 255);
      perftest::Keep(total);
    }));
    row("plain", perftest::BestSeconds(5, [&] {
      size_t total = 0;
      for (std::string_view line : log->lines) total += PlainDecode(line, out, 255);
      perftest::Keep(total);
    }));
  }
  return 0;
}
