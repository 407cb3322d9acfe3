// UTF-8 lines turned into code page 865.
#include "analyser/log_charset.h"

#include <algorithm>
#include <string>

#include "common/vector_path.h"
#include "common/cp865_unicode.h"

namespace {

constexpr char kMissing = '?';

// Where the first byte above 127 at or after `at` is (the size when there is
// none): the ASCII that makes up most of a log line is passed over sixteen
// bytes at a time.
size_t EndOfAscii(std::string_view text, size_t at) {
#if KW_VECTOR_SSE2
  for (; at + 16 <= text.size(); at += 16) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
    int high = _mm_movemask_epi8(bytes);
    if (high != 0) return at + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(high)));
  }
#endif
  while (at < text.size() && static_cast<unsigned char>(text[at]) < 0x80) ++at;
  return at;
}

// Copies the ASCII that begins at text[at] to out, at most room bytes, and
// returns how many; a run is copied sixteen bytes at a time, the bytes past
// its end that the copy writes into out being written over next.
size_t CopyAscii(std::string_view text, size_t at, char* out, size_t room) {
  size_t copied = 0;
#if KW_VECTOR_SSE2
  for (; at + copied + 16 <= text.size() && copied + 16 <= room; copied += 16) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at + copied));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + copied), bytes);
    int high = _mm_movemask_epi8(bytes);
    if (high != 0) return copied + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(high)));
  }
#endif
  for (; at + copied < text.size() && copied < room; ++copied) {
    char byte = text[at + copied];
    if (static_cast<unsigned char>(byte) >= 0x80) break;
    out[copied] = byte;
  }
  return copied;
}


// The two-byte sequences that hold the Latin-1 letters of Nordic names,
// decoded without the general case's tests; 0 for any other sequence.
inline size_t TwoByteSequence(std::string_view text, size_t at, char32_t* codePoint) {
  auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0xC2 || lead > 0xDF || at + 1 >= text.size()) return 0;
  auto next = static_cast<unsigned char>(text[at + 1]);
  if ((next & 0xC0) != 0x80) return 0;
  *codePoint = static_cast<char32_t>((lead & 0x1F) << 6 | (next & 0x3F));
  return 2;
}

}  // namespace

bool ParseLogCharset(std::string_view name, LogCharset* charset) {
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  if (lower == "cp865") {
    *charset = LogCharset::kCp865;
  } else if (lower == "utf-8" || lower == "utf8") {
    *charset = LogCharset::kUtf8;
  } else if (lower == "auto") {
    *charset = LogCharset::kAuto;
  } else {
    return false;
  }
  return true;
}

bool IsUtf8Text(std::string_view text) {
  bool high = false;
  for (size_t at = EndOfAscii(text, 0); at < text.size(); at = EndOfAscii(text, at)) {
    char32_t codePoint;
    size_t length = Utf8SequenceAt(text, at, &codePoint);
    if (length == 0) return false;
    high = true;
    at += length;
  }
  return high;
}

size_t DecodeUtf8(std::string_view text, char* out, size_t room) {
  size_t written = 0;
  for (size_t at = 0; at < text.size() && written < room;) {
    size_t ascii = CopyAscii(text, at, out + written, room - written);
    written += ascii;
    at += ascii;
    if (at == text.size() || written == room) break;
    char32_t codePoint;
    size_t length = TwoByteSequence(text, at, &codePoint);
    if (length == 0) length = Utf8SequenceAt(text, at, &codePoint);
    if (length == 0) {
      out[written++] = kMissing;
      ++at;
      continue;
    }
    int byte = Cp865ByteOf(codePoint);
    out[written++] = byte < 0 ? kMissing : static_cast<char>(byte);
    at += length;
  }
  return written;
}
