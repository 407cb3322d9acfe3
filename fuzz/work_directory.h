// The fuzz targets that touch files work in a fresh directory of their own
// under $TMPDIR (make fuzz points it into the build folder), since the
// programs make their files in the current directory.
#ifndef KW_FUZZ_WORK_DIRECTORY_H_
#define KW_FUZZ_WORK_DIRECTORY_H_

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

inline void EnterWorkDirectory() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/kw_fuzz_XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr || chdir(pattern.c_str()) != 0) {
    std::perror("cannot make the fuzz work directory");
    std::abort();
  }
}

inline void WriteWholeFile(const char* name, const std::string& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) std::abort();
}

inline std::string ReadWholeFile(const char* name) {
  std::ifstream in(name, std::ios::binary);
  if (!in) return "<none>";
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

#endif  // KW_FUZZ_WORK_DIRECTORY_H_
