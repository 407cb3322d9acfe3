// Fuzzes the text-line reader: the input, behind filler that puts it across
// the reader's 64 KiB buffer boundary when its first byte asks for that, is
// read line by line as the programs do, each line copied or viewed in the
// buffer as the input's bytes choose, and the lines must be exactly those
// the line rules give: no CR or LF inside a line, at most 255 characters,
// nothing from the first Ctrl-Z on.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "common/text_file.h"
#include "fuzz/work_directory.h"
#include "tests/support/reference_model.h"

namespace {

constexpr size_t kBufferSize = 64 * 1024;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "text reader: %s\n", what);
  std::abort();
}

std::string FileFor(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  if (size < 2 || (data[0] & 0x80) == 0) return input;
  // The input then starts up to 1023 bytes before the boundary, behind
  // lines of filler, inside one or just after one.
  size_t before = static_cast<size_t>(((data[0] & 3) << 8) | data[1]);
  std::string filler(kBufferSize - before, 'f');
  for (size_t at = 99; at < filler.size(); at += 100) filler[at] = '\n';
  return filler + input.substr(2);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  EnterWorkDirectory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string file = FileFor(data, size);
  WriteWholeFile("LINES.TXT", file);
  const std::vector<std::string> expected = reference_model::TextLines(file);

  TextReader reader;
  if (!reader.Open("LINES.TXT")) Fail("open failed");
  std::vector<std::string> lines;
  while (!reader.AtEnd()) {
    if (lines.size() > file.size()) Fail("more lines than bytes");
    bool copied = size == 0 || (data[lines.size() % size] & 1) != 0;
    if (copied) {
      ShortString<255> line;
      if (!reader.ReadLine(&line)) Fail("a read failed");
      lines.push_back(line.str());
    } else {
      std::string_view view;
      if (!reader.ReadLineView(&view)) Fail("a read failed");
      if (view.size() > 255) Fail("a viewed line of more than 255 characters");
      lines.emplace_back(view);
    }
  }
  // At the end a read gives an empty line and success.
  ShortString<255> after("not empty");
  if (!reader.ReadLine(&after) || !after.empty()) Fail("a read at the end gave something");
  if (!reader.Close()) Fail("close failed");
  if (lines != expected) Fail("the lines differ from the line rules");
  return 0;
}
