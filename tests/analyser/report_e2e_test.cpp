// Whole runs of KW_TALLY in a board directory: the three reports byte for
// byte, the console from the first progress line on, the exit code, and no
// scratch or trace file left behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analyser/debug_trace.h"
#include "tests/analyser/tally_fixture.h"

namespace {

using namespace tally_fixture;

// One run of the table: the two logs that go in and the three reports that must come out. The
// entries are filled by position, so a new field or another order here shifts every board.
struct Board {
  const char* behaviour;
  // Written as FILES.LOG. An empty text still gives a log with no lines, which is a board of its
  // own.
  std::string transferLog;
  std::string callerLog;  // "<none>": no ACTIVITY.LOG
  // The expected texts stand in the order upload, download, files, the same order in which the
  // test builds the ReportSet it compares with.
  std::string upload;
  std::string download;
  std::string files;
};

// The expected texts spell out the \r\n line ends, because the reports are compared byte for byte.
const std::string kUpTitle = "TOP 10 UPLOADERS\r\n";
const std::string kDnTitle = "TOP 10 DOWNLOADERS\r\n";
// Each heading puts the count its report ranks by first, so the first two number columns change
// places between the two user reports.
const std::string kUpHeading =
    "                                    Uploads         Dnloads         Calls\r\n\r\n";
const std::string kDnHeading =
    "                                    Dnloads         Uploads         Calls\r\n\r\n";
// A report without rows keeps its title but has no column heading. These strings are built from
// the titles above and must stay below them, since globals in one source file are initialised in
// order.
const std::string kNoUploads = kUpTitle + "No uploads in logfile !\r\n";
const std::string kNoDownloads = kDnTitle + "No downloads in logfile !\r\n";
// Without downloads the files report has no title at all, only the blank line and the closing
// count.
const std::string kNoFiles = "\r\n0 download sessions on 0 different files.\r\n";

// The two example reports: the upload report of a run with a caller log, and the
// files report of two files downloaded 3 and 1 times.
std::string ExampleUploads() {
  // Uploads are 12 + 5 = 17 and downloads 3 + 12 = 15, the totals the download report must print.
  // BOB downloads nothing and so has no row there, and B.ZIP, only uploaded, is not among the 2
  // different files.
  return Repeat(12, Transfer('U', "A.ZIP", "ALICE")) + Repeat(3, Transfer('D', "A.ZIP", "ALICE")) +
         Repeat(5, Transfer('U', "B.ZIP", "BOB")) + Repeat(12, Transfer('D', "C.ZIP", "CAROL"));
}
// ALICE has 40 calls and CAROL 4 + 76 = 80. The total must be 120, so the SYSOP call is left out,
// and the 4 calls marked '*' are the new users.
std::string ExampleCalls() {
  return Repeat(40, Call("ALICE")) + Repeat(4, Call("CAROL", '*')) + Repeat(76, Call("CAROL")) +
         Call("SYSOP");
}
// GAMES123.ZIP gets its 3 downloads from two users, with another file in between, so the count has
// to be gathered over the whole log. By user the same lines give ANN 3 and BEN 1.
std::string ExampleFiles() {
  return Repeat(2, Transfer('D', "GAMES123.ZIP", "ANN")) + Transfer('D', "UTILS999.ARJ", "ANN") +
         Transfer('D', "GAMES123.ZIP", "BEN");
}

// Twelve uploaders with tied counts, each with downloads of twenty files.
const char* const kTwelve[] = {"ANN", "BO", "CARL", "DORTHE", "ERIK", "FRODE", "GRO", "HANS", "IDA", "JENS", "KARI",
                               "ABCDEFGHIJKLMNOPQRSTUVWXY"};
// More users and files than the reports have places, so both the cut after 10 or 15 rows and the
// order of ties are tested.
std::string TwelveAndTwenty() {
  const int uploads[] = {1, 1, 2, 3, 1, 5, 2, 4, 1, 6, 2, 1};
  const int downloads[] = {3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9, 3, 2, 3, 8, 4};
  std::string log;
  // UP.ZIP is only uploaded, so it must not add a 21st file to the files report.
  for (int u = 0; u < 12; ++u) log += Repeat(uploads[u], Transfer('U', "UP.ZIP", kTwelve[u]));
  int next = 0;
  for (int f = 0; f < 20; ++f) {
    // Numbers below ten get a leading zero: f = 8 gives F09.ZIP and f = 9 gives F10.ZIP.
    std::string name = "F" + std::string(f < 9 ? "0" : "") + std::to_string(f + 1) + ".ZIP";
    // The turn of the users runs on from file to file. The 97 downloads make 8 rounds of twelve
    // and one more, so ANN gets 9 and everyone else 8; starting again at each file would favour
    // the first names.
    for (int d = 0; d < downloads[f]; ++d) log += Transfer('D', name, kTwelve[next++ % 12]);
  }
  return log;
}

// Ties follow neither the names nor the log. With one upload each, ERIK and IDA come before ANN,
// who uploaded first, while BO and the 25-letter name drop out. A caller log holding only sysop or
// nameless lines must look like no log: calls show n/a and the activity block is missing. A name
// of 26 letters is cut to 25 and then fills its column without dots.
const std::vector<Board>& Boards() {
  static const std::vector<Board> boards = {
      {"uploaders with calls and the totals block", ExampleUploads(), ExampleCalls(), Golden("upload_report_example.txt"),
       kDnTitle + kDnHeading +
           "[1]   CAROL....................         12               0            80\r\n"
           "[2]   ALICE....................          3              12            40\r\n"
           "\r\nSystem activity from file \"ACTIVITY.LOG\", created 14/03/92 at 09:05.\r\n\r\n"
           "Total downloads :     15                            Total calls :    120\r\n"
           "Total uploads   :     17                            New users   :      4\r\n\r\n",
       "TOP 15 DOWNLOAD FILES\r\n\r\n[1]     C.ZIP       ........      12\r\n"
       "[2]     A.ZIP       ........       3\r\n\r\n15 download sessions on 2 different files.\r\n"},
      {"files example", ExampleFiles(), "<none>", kNoUploads,
       kDnTitle + kDnHeading +
           "[1]   ANN......................          3               0           n/a\r\n"
           "[2]   BEN......................          1               0           n/a\r\n",
       Golden("files_report_example.txt")},
      {"empty log", "", "<none>", kNoUploads, kNoDownloads, kNoFiles},
      {"only short, sysop and other-type lines",
       "920314 0905 U   A.ZIP        X\r\n" + Transfer('D', "A.ZIP", "Sysop") + Transfer('?', "A.ZIP", "ANN"),
       "<none>", kNoUploads, kNoDownloads, kNoFiles},
      {"uploads only, with a caller log without calls", Transfer('u', "A.ZIP", "ann"),
       Call("SYSOP", '*') + "  920314 0905    *\r\n",
       kUpTitle + kUpHeading + "[1]   ANN......................          1               0           n/a\r\n",
       kNoDownloads, kNoFiles},
      {"calls by whole name: BOB does not count BOBBY's",
       Transfer('D', "A.ZIP", "BOBBY") + Transfer('D', "A.ZIP", "BOB") + Transfer('D', "A.ZIP", "BOB"),
       Call("bobby") + Call("BOB") + Call("AL", '*', "930102 2359"),
       kNoUploads,
       kDnTitle + kDnHeading +
           "[1]   BOB......................          2               0             1\r\n"
           "[2]   BOBBY....................          1               0             1\r\n"
           "\r\nSystem activity from file \"ACTIVITY.LOG\", created 14/03/92 at 09:05.\r\n\r\n"
           "Total downloads :      3                            Total calls :      3\r\n"
           "Total uploads   :      0                            New users   :      1\r\n\r\n",
       "TOP 15 DOWNLOAD FILES\r\n\r\n[1]     A.ZIP       ........       3\r\n\r\n"
       "3 download sessions on 1 different files.\r\n"},
      {"ten of twelve users and fifteen of twenty files, ties by the exchange order", TwelveAndTwenty(), "<none>",
       kUpTitle + kUpHeading +
           "[1]   JENS.....................          6               8           n/a\r\n"
           "[2]   FRODE....................          5               8           n/a\r\n"
           "[3]   HANS.....................          4               8           n/a\r\n"
           "[4]   DORTHE...................          3               8           n/a\r\n"
           "[5]   CARL.....................          2               8           n/a\r\n"
           "[6]   GRO......................          2               8           n/a\r\n"
           "[7]   KARI.....................          2               8           n/a\r\n"
           "[8]   ERIK.....................          1               8           n/a\r\n"
           "[9]   IDA......................          1               8           n/a\r\n"
           "[10]  ANN......................          1               9           n/a\r\n",
       kDnTitle + kDnHeading +
           "[1]   ANN......................          9               1           n/a\r\n"
           "[2]   BO.......................          8               1           n/a\r\n"
           "[3]   CARL.....................          8               2           n/a\r\n"
           "[4]   DORTHE...................          8               3           n/a\r\n"
           "[5]   ERIK.....................          8               1           n/a\r\n"
           "[6]   FRODE....................          8               5           n/a\r\n"
           "[7]   GRO......................          8               2           n/a\r\n"
           "[8]   HANS.....................          8               4           n/a\r\n"
           "[9]   IDA......................          8               1           n/a\r\n"
           "[10]  JENS.....................          8               6           n/a\r\n",
       "TOP 15 DOWNLOAD FILES\r\n\r\n"
       "[1]     F06.ZIP     ........       9\r\n"
       "[2]     F13.ZIP     ........       9\r\n"
       "[3]     F15.ZIP     ........       9\r\n"
       "[4]     F12.ZIP     ........       8\r\n"
       "[5]     F19.ZIP     ........       8\r\n"
       "[6]     F14.ZIP     ........       7\r\n"
       "[7]     F08.ZIP     ........       6\r\n"
       "[8]     F11.ZIP     ........       5\r\n"
       "[9]     F05.ZIP     ........       5\r\n"
       "[10]    F09.ZIP     ........       5\r\n"
       "[11]    F03.ZIP     ........       4\r\n"
       "[12]    F20.ZIP     ........       4\r\n"
       "[13]    F16.ZIP     ........       3\r\n"
       "[14]    F18.ZIP     ........       3\r\n"
       "[15]    F10.ZIP     ........       3\r\n"
       "\r\n97 download sessions on 20 different files.\r\n"},
      {"names of 25 and 2 characters",
       Transfer('U', "A.ZIP", "ABCDEFGHIJKLMNOPQRSTUVWXYZ") + Transfer('U', "A.ZIP", "BO"), "<none>",
       kUpTitle + kUpHeading +
           "[1]   ABCDEFGHIJKLMNOPQRSTUVWXY          1               0           n/a\r\n"
           "[2]   BO.......................          1               0           n/a\r\n",
       kNoDownloads, kNoFiles},
  };
  return boards;
}

TEST(TallyReports, BoardsGiveTheirReportsExactly) {
  for (const Board& board : Boards()) {
    SCOPED_TRACE(board.behaviour);
    // A new directory for each board, so no report or log of the previous one can satisfy the
    // checks.
    TempDir dir;
    WriteFile(dir.File("FILES.LOG"), board.transferLog);
    // Only the marker leaves the file out; an empty text would be written as an empty log.
    if (board.callerLog != "<none>") WriteFile(dir.File("ACTIVITY.LOG"), board.callerLog);
    // Planted before the run, so that its absence afterwards shows a deletion.
    WriteFile(dir.File("DEBUG"), "an old trace");
    RunResult run = RunTallyIn(dir);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.console, kFinishedRun);
    EXPECT_EQ(ReportsIn(dir), (ReportSet{board.upload, board.download, board.files}));
    for (const char* gone : {"KW_UP.TMP", "KW_DN.TMP", "KW_STAT.TMP"}) {
      EXPECT_FALSE(PathExists(dir.File(gone))) << gone;
    }
    // A build with the trace on writes DEBUG itself, so there the check passes either way.
    EXPECT_TRUE(kDebugTrace || !PathExists(dir.File("DEBUG"))) << "every report run deletes it";
  }
}

// The old reports are far longer than the new ones, so a run that wrote over them without dropping
// the rest would leave a tail of x behind.
TEST(TallyReports, EachRunReplacesTheReports) {
  TempDir dir;
  WriteFile(dir.File("FILES.LOG"), ExampleFiles());
  for (const char* report : kReportNames) WriteFile(dir.File(report), std::string(5000, 'x'));
  // Stops here on a failed run, whose old reports would only add misleading differences.
  ASSERT_EQ(RunTallyIn(dir).exitCode, 0);
  EXPECT_EQ(Contents(dir, "KW_UP10.TXT"), kNoUploads);
  EXPECT_EQ(Contents(dir, "KW_DNFIL.TXT"), Golden("files_report_example.txt"));
}

// The arguments are in lower case while the files on disk are in upper case, so the run must both
// find the logs and print the changed name.
TEST(TallyReports, LogNamesFromTheCommandLineShowUpperCased) {
  TempDir dir;
  WriteFile(dir.File("XFER.LOG"), Transfer('D', "A.ZIP", "ANN"));
  // One counted call is needed, since the activity line that names the log is printed only when
  // there are calls.
  WriteFile(dir.File("CALLS.LOG"), Call("ANN"));
  RunResult run = RunTallyIn(dir, {"xfer.log", "calls.log"});
  EXPECT_EQ(run.exitCode, 0);
  // Only the part with the name and date is looked for; the full layout is compared in the boards
  // above.
  EXPECT_NE(Contents(dir, "KW_DN10.TXT").find("System activity from file \"CALLS.LOG\", created 14/03/92"),
            std::string::npos);
}

}  // namespace
