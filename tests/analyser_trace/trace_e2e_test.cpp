// KW_TALLY built with the sort trace on: DEBUG holds the download report's
// trace exactly, the reports are the same as without it, and a DEBUG that
// cannot be written fails the report.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "tests/analyser/tally_fixture.h"

namespace {

using namespace tally_fixture;

// Text already longer than the width comes back uncut, so an overlong name would push the later
// columns to the right.
std::string Padded(std::string text, size_t width) {
  if (text.size() < width) text.resize(width, ' ');
  return text;
}

// Builds one comparison line of the trace. Place 1, ANN, 'D', 1 gives " 1  ANN", spaces up to 20
// name columns, then " D  1". Places may have at most two digits and counts three: the padding
// lengths are unsigned subtractions, which would wrap around below zero.
std::string Compared(int i, const std::string& a, char aKind, int aDownloads, int j, const std::string& b,
                     char bKind, int bDownloads) {
  auto side = [](int place, const std::string& name, char kind, int downloads) {
    std::string number = std::to_string(place);
    std::string count = std::to_string(downloads);
    return std::string(2 - number.size(), ' ') + number + "  " + Padded(name, 20) + " " + kind +
           std::string(3 - count.size(), ' ') + count;
  };
  return "x = " + side(i, a, aKind, aDownloads) + "     y = " + side(j, b, bKind, bDownloads) + "\r\n";
}

std::string Chosen(const std::string& name, int downloads) {
  std::string count = std::to_string(downloads);
  return Padded(name, 25) + std::string(3 - count.size(), ' ') + count + "\r\n";
}

// FILES.LOG has to be in the directory before this call; DEBUG and the reports are read from the
// same directory afterwards.
RunResult TracedRun(const TempDir& dir) { return RunProgram(KW_TALLY_TRACE_PATH, {}, dir.path()); }

TEST(SortTrace, DebugHoldsTheDownloadReportsTrace) {
  TempDir dir;
  WriteFile(dir.File("FILES.LOG"), Transfer('D', "A.ZIP", "ANN") + Transfer('D', "B.ZIP", "BEN") +
                                       Transfer('U', "B.ZIP", "BEN") + Repeat(2, Transfer('D', "C.ZIP", "CARL")));
  RunResult run = TracedRun(dir);
  EXPECT_EQ(run.exitCode, 0);
  // ANN and BEN tie at 1, so they stay put, and BEN's upload does not count. CARL's 2 beats ANN's
  // 1 and the two change places, which leaves ANN third, behind BEN. The last comparison is a tie
  // again, hence the order CARL, BEN, ANN.
  EXPECT_EQ(ReadFile(dir.File("DEBUG")),
            Compared(1, "ANN", 'D', 1, 2, "BEN", 'U', 1) + Compared(1, "ANN", 'D', 1, 3, "CARL", 'D', 2) +
                "*** Users swapped ***\r\n" + Compared(2, "BEN", 'U', 1, 3, "ANN", 'D', 1) + "\r\n" +
                Chosen("CARL", 2) + Chosen("BEN", 1) + Chosen("ANN", 1) + "\r\n");
  EXPECT_EQ(ReadFile(dir.File("KW_DN10.TXT")),
            "TOP 10 DOWNLOADERS\r\n"
            "                                    Dnloads         Uploads         Calls\r\n\r\n"
            "[1]   CARL.....................          2               0           n/a\r\n"
            "[2]   BEN......................          1               1           n/a\r\n"
            "[3]   ANN......................          1               0           n/a\r\n");
  EXPECT_FALSE(PathExists(dir.File("KW_DN.TMP")));
}

// The only user has no downloads, so there is nothing to compare or list. What remains are the
// empty line after the comparisons and the one after the chosen users.
TEST(SortTrace, UnsortedReportWithoutEntriesTracesTwoEmptyLines) {
  TempDir dir;
  WriteFile(dir.File("FILES.LOG"), Transfer('U', "A.ZIP", "ANN"));
  EXPECT_EQ(TracedRun(dir).exitCode, 0);
  EXPECT_EQ(ReadFile(dir.File("DEBUG")), "\r\n\r\n");
}

TEST(SortTrace, TracedBuildSortsTheWholeFile) {
  TempDir dir;
  std::string log;
  for (int u = 1; u <= 13; ++u) log += Repeat(u, Transfer('D', "A.ZIP", "USER" + std::to_string(u)));
  WriteFile(dir.File("FILES.LOG"), log);
  EXPECT_EQ(TracedRun(dir).exitCode, 0);
  std::string trace = ReadFile(dir.File("DEBUG"));
  size_t comparisons = 0;
  for (size_t at = trace.find("x = "); at != std::string::npos; at = trace.find("x = ", at + 1)) ++comparisons;
  // Comparing each pair of 13 users once makes 78. A sort that stopped once the ten places of the
  // report were settled would make only 75, leaving out the last 2 + 1.
  EXPECT_EQ(comparisons, 13u * 12u / 2u) << "every comparison of the full sort";
}

TEST(SortTrace, ADebugThatCannotBeCreatedFailsTheReport) {
  TempDir dir;
  WriteFile(dir.File("FILES.LOG"), Transfer('U', "A.ZIP", "ANN"));
  // A directory that holds the name keeps a file from being created there, even for root, whom
  // file permissions would not stop.
  mkdir(dir.File("DEBUG").c_str(), 0755);
  RunResult run = TracedRun(dir);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.output.find(kUploadStats + ErrorLines("Could not create upload statistics !")), std::string::npos);
  // The failed report leaves its temporary file behind, whereas a finished download report leaves
  // none.
  EXPECT_TRUE(PathExists(dir.File("KW_UP.TMP")));
}

}  // namespace
