// A run that the system refuses memory: with the address space limited as
// `ulimit -v` limits it, a transfer log of a million different files needs
// more for its file tally than there is. The user pass, which counts the
// files, fails with its own message and exit code 1, never an abort or a
// core; the files are as after any failure of that pass: the previous
// reports stay, the user scratch files are left. The run is of a KW_TALLY
// built without the sanitizers, which reserve terabytes of address space.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/support/test_support.h"

namespace {

constexpr long kAddressSpaceKilobytes = 150000;

std::string MillionFilesLog() {
  std::string log;
  log.reserve(1000000 * 36);
  char line[64];
  for (int file = 0; file < 1000000; ++file) {
    std::snprintf(line, sizeof line, "920314 0905 D   F%07d.ZIP ANN\r\n", file);
    log += line;
  }
  return log;
}

// KW_TALLY in the directory, its address space limited (or not).
RunResult RunTally(const TempDir& dir, long kilobytes) {
  Launch launch;
  launch.program = KW_TALLY_PLAIN_PATH;
  launch.directory = dir.path();
  if (kilobytes > 0) launch.addressSpaceLimit = kilobytes * 1024LL;
  return RunProgramWith(launch);
}

TEST(MemoryLimit, AMillionFilesInTooLittleMemoryFailTheUserPass) {
  TempDir dir;
  WriteFile(dir.File("FILES.LOG"), MillionFilesLog());
  const ReportSet lastGood = WriteEarlierReports(dir);

  RunResult run = RunTally(dir, kAddressSpaceKilobytes);
  EXPECT_EQ(run.signal, 0) << run.output << run.errors;
  EXPECT_EQ(run.exitCode, 1) << run.output << run.errors;
  EXPECT_EQ(run.console.find(kProgressStart), 0u) << run.output;
  EXPECT_NE(run.console.find("ERROR :  Could not create temporary files !"), std::string::npos) << run.console;
  EXPECT_EQ(run.console.find("Creating upload statistics"), std::string::npos) << "no later phase ran";
  EXPECT_EQ(ReportsIn(dir), lastGood);
  for (const char* name : kNewReportNames) EXPECT_FALSE(PathExists(dir.File(name)));
  EXPECT_TRUE(PathExists(dir.File("KW_UP.TMP")));
  EXPECT_TRUE(PathExists(dir.File("KW_DN.TMP")));
  EXPECT_FALSE(PathExists(dir.File("KW_STAT.TMP"))) << "the file pass never began";

  // With the memory it needs the same board runs to the end.
  RunResult free = RunTally(dir, 0);
  EXPECT_EQ(free.exitCode, 0) << free.output << free.errors;
  EXPECT_NE(ReadFile(dir.File("KW_DNFIL.TXT")).find("1000000 download sessions on 1000000 different files."),
            std::string::npos);
}

}  // namespace
