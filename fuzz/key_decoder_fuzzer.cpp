// Fuzzes the key decoder: the same bytes fed at once, one at a time and in
// chunks cut where the input's own bytes say must give the same keys and the
// same Ctrl-Break, since a terminal's bytes may arrive split anywhere. Every
// key without a character carries a scan code, and once the short wait has
// expired nothing is held back.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "console/key_decoder.h"

namespace {

struct Decoded {
  std::vector<Key> keys;
  bool ctrlBreak = false;
};

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "key decoder: %s\n", what);
  std::abort();
}

void Collect(KeyDecoder* decoder, Decoded* decoded) {
  while (decoder->HasKey()) decoded->keys.push_back(decoder->TakeKey());
  if (decoder->TakeCtrlBreak()) decoded->ctrlBreak = true;
}

// Feeds chunks whose lengths come from a small generator seeded by the
// input, taking the keys out after each chunk as the keyboard does.
Decoded Decode(std::string_view bytes, size_t fixedChunk, uint32_t seed) {
  KeyDecoder decoder;
  Decoded decoded;
  size_t at = 0;
  while (at < bytes.size()) {
    seed = seed * 1103515245u + 12345u;
    size_t chunk = fixedChunk > 0 ? fixedChunk : 1 + (seed >> 16) % 8;
    std::string_view piece = bytes.substr(at, chunk);
    decoder.Feed(piece);
    Collect(&decoder, &decoded);
    at += piece.size();
  }
  decoder.TimeoutExpired();
  Collect(&decoder, &decoded);
  if (decoder.Pending()) Fail("bytes held after the wait expired");
  return decoded;
}

bool Same(const Decoded& a, const Decoded& b) {
  if (a.ctrlBreak != b.ctrlBreak || a.keys.size() != b.keys.size()) return false;
  for (size_t i = 0; i < a.keys.size(); ++i) {
    if (a.keys[i].character != b.keys[i].character) return false;
    if (a.keys[i].character == 0 && a.keys[i].scan != b.keys[i].scan) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  uint32_t seed = size > 0 ? data[0] : 0;
  Decoded whole = Decode(bytes, bytes.size() + 1, seed);
  if (!Same(whole, Decode(bytes, 1, seed))) Fail("byte by byte gives other keys");
  if (!Same(whole, Decode(bytes, 0, seed))) Fail("chunk by chunk gives other keys");
  if (whole.keys.size() > size) Fail("more keys than bytes");
  for (const Key& key : whole.keys) {
    if (key.character == 0 && key.scan == 0) Fail("a key with neither character nor scan code");
  }
  return 0;
}
