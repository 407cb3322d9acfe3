// Board directories for the end-to-end runs of KW_TALLY: transfer-log and
// caller-log lines in their columns, the console lines of a run, and what a
// run leaves on disk.
#ifndef KW_TESTS_ANALYSER_TALLY_FIXTURE_H_
#define KW_TESTS_ANALYSER_TALLY_FIXTURE_H_

#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace tally_fixture {

// A transfer-log line: date and time, type in column 13, the file name in
// columns 17-28, the user from column 30.
inline std::string Transfer(char type, const std::string& file, const std::string& user,
                            const std::string& stamp = "920314 0905") {
  std::string file12 = file;
  file12.resize(12, ' ');
  return stamp + " " + std::string(1, type) + "   " + file12 + " " + user + "\r\n";
}

inline std::string Repeat(int times, const std::string& line) {
  std::string lines;
  for (int i = 0; i < times; ++i) lines += line;
  return lines;
}

// A caller-log line: the stamp in columns 3-13, the new-user mark in 18, the
// user from column 20.
inline std::string Call(const std::string& user, char mark = ' ', const std::string& stamp = "920314 0905") {
  return "  " + stamp + "    " + std::string(1, mark) + " " + user + "\r\n";
}

inline const std::string kSorting = "Sorting log-file information ....\r\n";
inline const std::string kUploadStats = "Creating upload statistics ....\r\n";
inline const std::string kDownloadStats = "Creating download statistics ....\r\n";
inline const std::string kFileStats = "Creating file statistics ....\r\n";
inline const std::string kDone = "\r\nDONE !, please use KW_VIEW.EXE to view results.\r\n\r\n\r\n";
inline const std::string kFinishedRun = kSorting + kUploadStats + kDownloadStats + kFileStats + kDone;

inline std::string ErrorLines(const std::string& message) {
  return "\r\n\r\nERROR :  " + message + "\a\r\n\r\n\r\n";
}

struct TallyRun {
  int exitCode = -1;
  std::string banner;   // the output before the first progress line
  std::string console;  // from the first progress line on
};

inline TallyRun RunTallyIn(const TempDir& dir, const std::vector<std::string>& args = {},
                           const std::string& program = KW_TALLY_PATH) {
  RunResult result = RunProgram(program, args, dir.path());
  TallyRun run;
  run.exitCode = result.exit_code;
  size_t progress = result.output.find(kSorting);
  if (progress == std::string::npos) progress = 0;
  run.banner = result.output.substr(0, progress);
  run.console = result.output.substr(progress);
  return run;
}

// A file's bytes, or "<none>" when there is no such file.
inline std::string Contents(const TempDir& dir, const std::string& name) {
  return PathExists(dir.File(name)) ? ReadFile(dir.File(name)) : "<none>";
}

inline std::string Golden(const std::string& name) {
  return ReadFile(std::string(KW_SOURCE_DIR) + "/tests/golden/" + name);
}

// The user names and one counter (at its offset) of a scratch file's records.
inline std::string ScratchKeys(const TempDir& dir, const std::string& name, int nameOffset, int counterOffset) {
  std::string bytes = ReadFile(dir.File(name));
  std::string keys;
  for (size_t at = 0; at + 64 <= bytes.size(); at += 64) {
    const unsigned char* r = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    keys += std::string(reinterpret_cast<const char*>(r + nameOffset + 1), r[nameOffset]);
    unsigned counter = r[counterOffset] | (r[counterOffset + 1] << 8) | (r[counterOffset + 2] << 16) |
                       (static_cast<unsigned>(r[counterOffset + 3]) << 24);
    keys += "(" + std::to_string(static_cast<int>(counter)) + ") ";
  }
  return keys;
}

}  // namespace tally_fixture

#endif  // KW_TESTS_ANALYSER_TALLY_FIXTURE_H_
