// KW_TALLY on logs no board writes: random bytes, NUL bytes, Ctrl-Z alone,
// every byte value in names, names at and past their widths, lines of
// megabytes and every kind of line end. Each run must finish and write
// exactly the reports the reference model gives for its input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/analyser/tally_fixture.h"
#include "tests/hostile/hostile_board.h"
#include "tests/support/in_process_run.h"

namespace {

using hostile::Board;
using hostile::Bytes;
using tally_fixture::Call;
using tally_fixture::Golden;
using tally_fixture::Repeat;
using tally_fixture::Transfer;

Board NoCallerLog(const std::string& transferLog) { return {transferLog, false, ""}; }
Board WithCallerLog(const std::string& transferLog, const std::string& callerLog) {
  return {transferLog, true, callerLog};
}

// Lines of any length from 0 to 40 bytes (the short ones are ignored) whose
// type, file and user columns hold hostile bytes; users come from a small
// pool, so counts pile up and tie, and some are the sysop in either case.
Board RandomLines(uint32_t seed) {
  Bytes bytes(seed);
  std::vector<std::string> users;
  for (int i = 0; i < 300; ++i) users.push_back(bytes.InLineRun(static_cast<size_t>(1 + bytes.Below(30))));
  users.push_back("SYSOP");
  users.push_back("sysop");
  users.push_back("SYSOP ");
  const std::string kinds = std::string("DUdux") + '\0';
  Board board{"", true, ""};
  for (int line = 0; line < 20000; ++line) {
    if (bytes.Below(10) == 0) {
      board.transferLog += bytes.InLineRun(static_cast<size_t>(bytes.Below(41))) + "\r\n";
      continue;
    }
    std::string head = bytes.InLineRun(12) + kinds[static_cast<size_t>(bytes.Below(6))] + bytes.InLineRun(3);
    std::string file = bytes.Below(2) ? bytes.InLineRun(12) : "FILE" + std::to_string(bytes.Below(40)) + ".ZIP    ";
    board.transferLog += head + file.substr(0, 12) + bytes.InLine() + users[static_cast<size_t>(bytes.Below(303))] +
                         (bytes.Below(4) ? "\r\n" : "\n");
  }
  for (int line = 0; line < 5000; ++line) {
    std::string head = bytes.InLineRun(17) + (bytes.Below(8) ? ' ' : '*') + bytes.InLine();
    board.callerLog += head.substr(0, static_cast<size_t>(bytes.Below(20))) + "\r\n";
    board.callerLog += head + reference_model::Upper(users[static_cast<size_t>(bytes.Below(303))]) +
                       bytes.InLineRun(static_cast<size_t>(bytes.Below(5))) + "\r\n";
  }
  return board;
}

// Every byte but the line ends and Ctrl-Z, as the whole of a user name and a
// file name, with counts that differ from byte to byte.
Board EveryByteInNames() {
  std::string log;
  std::string calls;
  for (int b = 0; b < 256; ++b) {
    if (b == '\r' || b == '\n' || b == 0x1A) continue;
    std::string name(25, static_cast<char>(b));
    std::string file(12, static_cast<char>(b));
    log += Repeat(1 + b % 7, Transfer('D', file, name)) + Repeat(1 + b % 5, Transfer('U', file, name));
    calls += Call(name, b % 3 ? ' ' : '*');
  }
  return WithCallerLog(log, calls);
}

// A name of exactly 25 characters and one of 26 (the same user once cut), a
// name with a trailing blank (another user), the 2-character name of a line
// of 31 characters, a file name of exactly 12 characters, and a 13th
// character in column 29, which is not read.
Board NamesAtTheirWidths() {
  const std::string name25 = "ABCDEFGHIJKLMNOPQRSTUVWXY";
  std::string log = Transfer('D', "ABCDEFGH.ZIP", name25) + Transfer('D', "ABCDEFGH.ZIP", name25 + "Z") +
                    Transfer('U', "abcdefgh.zip", name25 + " tail") + Transfer('D', "X.ZIP", "BOB ") +
                    Transfer('D', "X.ZIP", "BOB") + "920314 0905 D   Y.ZIP        Q\r\n" +
                    "920314 0905 D   ABCDEFGH.ZIP9AL\r\n" + "920314 0905 D   \x86\x91\x9B.ZIP     \x86\x91\x9B\r\n" +
                    Transfer('U', "\x8F\x92\x9D.ZIP", "\x8F\x92\x9D");
  return WithCallerLog(log, Call(name25 + "ZZZ") + Call("BOB") + Call("BO") + Call("Q") + Call("\x86\x91\x9B"));
}

// Lines of three megabytes, each a usable line in its first 255 characters,
// ended by CR LF, a lone LF, a lone CR and the end of the file.
Board MegabyteLines() {
  Bytes bytes(7);
  std::string log;
  const char* ends[] = {"\r\n", "\n", "\r", ""};
  for (int i = 0; i < 4; ++i) {
    std::string head = Transfer(i % 2 ? 'U' : 'D', "BIG.ZIP", "LONG" + std::to_string(i));
    head.resize(head.size() - 2);
    log += Transfer('D', "SMALL.ZIP", "SHORT") + head + bytes.InLineRun(3 * 1024 * 1024) + ends[i];
  }
  return WithCallerLog(log, Call("LONG1") + Call("LONG2") + bytes.InLineRun(3 * 1024 * 1024) + "\r\n" + Call("LONG1"));
}

// Lone CRs and LFs, LF CR, CR CR LF and empty lines between usable ones.
Board EveryLineEnd() {
  std::string line = Transfer('D', "A.ZIP", "ANN");
  line.resize(line.size() - 2);
  std::string log = line + "\r" + line + "\n" + line + "\n\r" + line + "\r\r\n" + "\r\n\n\r" + line + "\r\n" + line;
  std::string call = Call("ANN");
  call.resize(call.size() - 2);
  return WithCallerLog(log, call + "\n" + call + "\r" + call + "\n\r" + call);
}

struct Case {
  const char* what;
  Board board;
};

std::vector<Case> HostileBoards() {
  Bytes bytes(20240601);
  const std::string ordinary = Transfer('D', "A.ZIP", "ANN") + Transfer('U', "B.ZIP", "BEN");
  std::string nuls = std::string(1 << 20, '\0') + "\r\n" +
                     Transfer('D', std::string("\0A\0.ZIP", 7), std::string("\0ANN\0", 5)) +
                     Transfer('U', std::string(12, '\0'), std::string(25, '\0')) + ordinary;
  return {
      {"random bytes", WithCallerLog(bytes.Run(256 * 1024, true), bytes.Run(64 * 1024, true))},
      {"random bytes without a Ctrl-Z", WithCallerLog(bytes.Run(1 << 20, false), bytes.Run(256 * 1024, false))},
      {"random lines with hostile names", RandomLines(42)},
      {"NUL bytes", WithCallerLog(nuls, std::string(4096, '\0') + "\r\n" + Call(std::string("\0ANN\0", 5)))},
      {"only Ctrl-Z", WithCallerLog("\x1A", "\x1A")},
      {"Ctrl-Z before the lines", WithCallerLog("\x1A" + ordinary, Call("ANN"))},
      {"Ctrl-Z inside a line", WithCallerLog(ordinary + "920314 0905 D   A.ZIP        AN\x1AN\r\n" + ordinary,
                                             Call("ANN") + "  920314\x1A" + Call("ANN"))},
      {"every byte in names", EveryByteInNames()},
      {"names at their widths", NamesAtTheirWidths()},
      {"lines of megabytes", MegabyteLines()},
      {"every kind of line end", EveryLineEnd()},
      {"a caller log of hostile lines",
       WithCallerLog(ordinary, "\x1B[2J\r\n" + Call("ANN", '*') + std::string(19, 'x') + "\r\n" +
                                   std::string(17, ' ') + "*\r\n" + Call("SYSOP", '*') + Call("sysop") +
                                   bytes.InLineRun(300) + "\r\n" + Call("ANN"))},
  };
}

TEST(HostileLogs, TheModelWritesTheWorkedExamples) {
  // The model is only a yardstick if it gives what the board's own examples show.
  Board uploads = WithCallerLog(Repeat(12, Transfer('U', "A.ZIP", "ALICE")) + Repeat(3, Transfer('D', "A.ZIP", "ALICE")) +
                                    Repeat(5, Transfer('U', "B.ZIP", "BOB")) + Repeat(12, Transfer('D', "C.ZIP", "CAROL")),
                                Repeat(40, Call("ALICE")) + Repeat(4, Call("CAROL", '*')) + Repeat(76, Call("CAROL")) +
                                    Call("SYSOP"));
  EXPECT_EQ(reference_model::Analyse(uploads).uploads, Golden("upload_report_example.txt"));
  Board files = NoCallerLog(Repeat(2, Transfer('D', "GAMES123.ZIP", "ANN")) + Transfer('D', "UTILS999.ARJ", "ANN") +
                            Transfer('D', "GAMES123.ZIP", "BEN"));
  EXPECT_EQ(reference_model::Analyse(files).files, Golden("files_report_example.txt"));
}

TEST(HostileLogs, EveryRunFinishesWithTheReportsTheInputDefines) {
  for (const Case& c : HostileBoards()) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    hostile::WriteBoard(dir, c.board);
    hostile::ExpectReportsAsModelled(dir, c.board);
  }
}

// The line loops' vector paths count alike: the build's own (SSE2) and,
// where this processor has it, AVX2, which the program takes there, each
// run in this process over every hostile board; and so do the loops of a
// run with options (here a user left out who is on no board, which changes
// no report).
TEST(HostileLogs, EveryVectorPathGivesTheReportsTheInputDefines) {
  std::vector<VectorPath> paths = {VectorPath::kBuilt};
  if (BestVectorPath() == VectorPath::kAvx2) paths.push_back(VectorPath::kAvx2);
  for (const Case& c : HostileBoards()) {
    for (VectorPath path : paths) {
      for (bool withOptions : {false, true}) {
        SCOPED_TRACE(std::string(c.what) + (path == VectorPath::kAvx2 ? " on AVX2" : " on the build's own path") +
                     (withOptions ? ", with options" : ""));
        TempDir dir;
        hostile::WriteBoard(dir, c.board);
        {
          InProcessRun run(dir);
          LogReading reading;
          reading.vectors = path;
          if (withOptions) reading.excluded.Add("NOBODY ON ANY BOARD");
          EXPECT_TRUE(run.Run(&reading).ok());
        }
        EXPECT_EQ(ReportsIn(dir), reference_model::Analyse(c.board));
      }
    }
  }
}

// A log name is the one text from outside that reaches the console. Without
// a terminal the console writes glyphs as UTF-8, and of the control bytes
// only those the DOS console acts on (bell, backspace, CR, LF); an escape or
// a C1 control never goes out.
TEST(HostileLogs, AHostileLogNameReachesTheConsoleAsGlyphs) {
  TempDir dir;
  const std::string name = "\x1B[2J\x1B]0;title\x07\x9B" "31m\x7F\x01.log";
  RunResult run = RunProgram(KW_TALLY_PATH, {name}, dir.path());
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.output.find("ERROR :  File \u2190[2J\u2190]0;TITLE\a\u00D831M\u2302\u263A.LOG not found !\a\r\n"),
            std::string::npos)
      << run.output;
  for (size_t i = 0; i < run.output.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(run.output[i]);
    bool consoleControl = c == '\a' || c == '\b' || c == '\r' || c == '\n';
    EXPECT_TRUE(c >= 0x20 || consoleControl) << "control byte " << int(c) << " at " << i;
    bool c1 = c == 0xC2 && i + 1 < run.output.size() && static_cast<unsigned char>(run.output[i + 1]) < 0xA0;
    EXPECT_FALSE(c1) << "a C1 control at " << i;
  }
}

}  // namespace
