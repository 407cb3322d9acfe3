// Board directories for the end-to-end runs of KW_TALLY: the console lines of
// a run, the launcher set up for a run in a board, and what a run leaves on
// disk; the log lines come from board_lines.h.
#ifndef KW_TESTS_ANALYSER_TALLY_FIXTURE_H_
#define KW_TESTS_ANALYSER_TALLY_FIXTURE_H_

#include <string>
#include <vector>

#include "analyser/tally_records.h"
#include "tests/support/board_lines.h"
#include "tests/support/test_support.h"

namespace tally_fixture {

using board_lines::Call;
using board_lines::Repeat;
using board_lines::Transfer;

inline const std::string kUploadStats = "Creating upload statistics ....\r\n";
inline const std::string kDownloadStats = "Creating download statistics ....\r\n";
inline const std::string kFileStats = "Creating file statistics ....\r\n";
inline const std::string kDone = "\r\nDONE !, please use KW_VIEW.EXE to view results.\r\n\r\n\r\n";
inline const std::string kFinishedRun = kProgressStart + kUploadStats + kDownloadStats + kFileStats + kDone;

inline std::string ErrorLines(const std::string& message) {
  return "\r\n\r\nERROR :  " + message + "\a\r\n\r\n\r\n";
}

// KW_TALLY (or the program given) to be run in the board directory.
inline Launch TallyIn(const TempDir& dir, const std::string& program = KW_TALLY_PATH,
                      const std::vector<std::string>& environment = {}) {
  Launch launch;
  launch.program = program;
  launch.directory = dir.path();
  launch.environment = environment;
  return launch;
}

inline RunResult RunTallyIn(const TempDir& dir, const std::vector<std::string>& args = {},
                            const std::string& program = KW_TALLY_PATH) {
  Launch launch = TallyIn(dir, program);
  launch.args = args;
  return RunProgramWith(launch);
}

inline std::string Golden(const std::string& name) {
  return ReadFile(std::string(KW_SOURCE_DIR) + "/tests/golden/" + name);
}

// The keys and one counter of a scratch file's records, as "NAME(count) ".
inline std::string ScratchKeys(const TempDir& dir, const std::string& name, int nameOffset, int counterOffset) {
  std::string bytes = ReadFile(dir.File(name));
  constexpr size_t kRecordBytes = kRecordSize;
  std::string keys;
  for (size_t at = 0; at + kRecordBytes <= bytes.size(); at += kRecordBytes) {
    const unsigned char* r = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    keys += std::string(reinterpret_cast<const char*>(r + nameOffset + 1), r[nameOffset]);
    unsigned counter = r[counterOffset] | (r[counterOffset + 1] << 8) | (r[counterOffset + 2] << 16) |
                       (static_cast<unsigned>(r[counterOffset + 3]) << 24);
    keys += "(" + std::to_string(static_cast<int>(counter)) + ") ";
  }
  return keys;
}

// A user scratch file by the uploads (KW_UP.TMP) or downloads (KW_DN.TMP) it
// is sorted by, and the file scratch file.
inline std::string UserScratchKeys(const TempDir& dir, const std::string& name) {
  return ScratchKeys(dir, name, kUserNameOffset, name == "KW_UP.TMP" ? kUploadsOffset : kDownloadsOffset);
}
inline std::string FileScratchKeys(const TempDir& dir) {
  return ScratchKeys(dir, "KW_STAT.TMP", kFileNameOffset, kDownloadsOffset);
}

}  // namespace tally_fixture

#endif  // KW_TESTS_ANALYSER_TALLY_FIXTURE_H_
