// The Linux and the Windows KW_TALLY on the same generated boards: the
// hostile logs of the hostile-input tests, read-only and directory entries in
// the way, missing logs, device names as logs, help requests, lower-case
// names and names with code-page-865 letters; and as many boards again run
// with the options (periods, users left out, the logs' character set, -C,
// -q, the callers' report, the JSON and the web page, the caller log's title,
// wrong options), mostly over logs of dated lines. Each board is made twice,
// once with the names as the Linux build keeps them and once as Windows does,
// each build runs in its own copy, and the exit code, the console output,
// the line on standard error (its form: the system's reason is each
// system's own) and every entry left below the run's folder (kind, read-only
// bit, bytes; the lists' analysis time only in its form, offset and
// minute) must be the same.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/analyser/tally_fixture.h"
#include "tests/support/seeded_bytes.h"
#include "tests/support/test_support.h"
#include "tests/wine/differential_board.h"
#include "tests/wine/wine_support.h"

namespace {

using differential::Board;
using differential::Entry;
using differential::Kind;
using differential::Logs;
using tally_fixture::Call;
using tally_fixture::Repeat;
using tally_fixture::Transfer;
using wine_support::WindowsBuild;

constexpr int kPlainBoards = 320;   // without options, as a nightly run is
constexpr int kOptionBoards = 320;  // with them
constexpr uint32_t kFirstSeed = 1400;

using Bytes = SeededBytes;

// The logs, one hostile class of the hostile-input tests each (sized down
// so that a few hundred boards run in seconds).
Logs RandomLines(Bytes& bytes) {
  std::vector<std::string> users;
  for (int i = 0; i < 60; ++i) users.push_back(bytes.InLineRun(static_cast<size_t>(1 + bytes.Below(30))));
  users.insert(users.end(), {"SYSOP", "sysop", "SYSOP "});
  const std::string kinds = std::string("DUdux") + '\0';
  Logs logs;
  for (int line = 0; line < 600; ++line) {
    if (bytes.OneIn(10)) {
      logs.transfer += bytes.InLineRun(static_cast<size_t>(bytes.Below(41))) + "\r\n";
      continue;
    }
    std::string head = bytes.InLineRun(12) + kinds[static_cast<size_t>(bytes.Below(6))] + bytes.InLineRun(3);
    std::string file = bytes.Below(2) ? bytes.InLineRun(12) : "FILE" + std::to_string(bytes.Below(40)) + ".ZIP    ";
    logs.transfer += head + file.substr(0, 12) + bytes.InLine() + bytes.Pick(users) + (bytes.Below(4) ? "\r\n" : "\n");
  }
  for (int line = 0; line < 200; ++line) {
    std::string head = bytes.InLineRun(17) + (bytes.Below(8) ? ' ' : '*') + bytes.InLine();
    logs.caller += head.substr(0, static_cast<size_t>(bytes.Below(20))) + "\r\n" + head + bytes.Pick(users) + "\r\n";
  }
  return logs;
}

Logs EveryByteInNames(Bytes& bytes) {
  Logs logs;
  int first = bytes.Below(200);
  for (int b = first; b < first + 56; ++b) {
    if (b == '\r' || b == '\n' || b == 0x1A) continue;
    std::string name(static_cast<size_t>(1 + bytes.Below(25)), static_cast<char>(b));
    std::string file(12, static_cast<char>(b));
    logs.transfer += Repeat(1 + b % 7, Transfer('D', file, name)) + Repeat(1 + b % 5, Transfer('U', file, name));
    logs.caller += Call(name, b % 3 ? ' ' : '*');
  }
  return logs;
}

Logs NamesAtTheirWidths() {
  const std::string name25 = "ABCDEFGHIJKLMNOPQRSTUVWXY";
  Logs logs;
  logs.transfer = Transfer('D', "ABCDEFGH.ZIP", name25) + Transfer('D', "ABCDEFGH.ZIP", name25 + "Z") +
                  Transfer('U', "abcdefgh.zip", name25 + " tail") + Transfer('D', "X.ZIP", "BOB ") +
                  Transfer('D', "X.ZIP", "BOB") + "920314 0905 D   Y.ZIP        Q\r\n" +
                  "920314 0905 D   ABCDEFGH.ZIP9AL\r\n" + "920314 0905 D   \x86\x91\x9B.ZIP     \x86\x91\x9B\r\n" +
                  Transfer('U', "\x8F\x92\x9D.ZIP", "\x8F\x92\x9D");
  logs.caller = Call(name25 + "ZZZ") + Call("BOB") + Call("BO") + Call("Q") + Call("\x86\x91\x9B");
  return logs;
}

Logs LongLines(Bytes& bytes) {
  Logs logs;
  const char* ends[] = {"\r\n", "\n", "\r", ""};
  for (int i = 0; i < 4; ++i) {
    std::string head = Transfer(i % 2 ? 'U' : 'D', "BIG.ZIP", "LONG" + std::to_string(i));
    head.resize(head.size() - 2);
    logs.transfer += Transfer('D', "SMALL.ZIP", "SHORT") + head + bytes.InLineRun(100 * 1024) + ends[i];
  }
  logs.caller = Call("LONG1") + Call("LONG2") + bytes.InLineRun(100 * 1024) + "\r\n" + Call("LONG1");
  return logs;
}

Logs EveryLineEnd() {
  std::string line = Transfer('D', "A.ZIP", "ANN");
  line.resize(line.size() - 2);
  std::string call = Call("ANN");
  call.resize(call.size() - 2);
  return {line + "\r" + line + "\n" + line + "\n\r" + line + "\r\r\n" + "\r\n\n\r" + line + "\r\n" + line,
          call + "\n" + call + "\r" + call + "\n\r" + call, true};
}

// An ordinary month of a small board, names with Nordic letters among them.
Logs Ordinary(Bytes& bytes) {
  const std::vector<std::string> users = {"BJ\x9DRN \x8F" "SEN", "\x92RLIG \x9D" "STBY", "OLE BAKKE", "KARI NORDMANN",
                                          "S\x9DLVI D\x92HLIE", "SYSOP", "TROND LIE", "ERIK DAHL"};
  const std::vector<std::string> files = {"TROLLJKT.ZIP", "PAKK204.EXE", "GRAFIKK.ZIP", "FJORD.GIF", "KRYSORD.ZIP",
                                          "SAMBAND3.ZIP", "EDIT.ZIP"};
  Logs logs;
  int lines = 20 + bytes.Below(300);
  for (int i = 0; i < lines; ++i) {
    logs.transfer += Transfer(bytes.Below(4) ? 'D' : 'U', bytes.Pick(files), bytes.Pick(users));
  }
  for (int i = 0; i < lines; ++i) logs.caller += Call(bytes.Pick(users), bytes.OneIn(9) ? '*' : ' ');
  return logs;
}

Logs HostileLogs(int cls, Bytes& bytes) {
  const std::string ordinary = Transfer('D', "A.ZIP", "ANN") + Transfer('U', "B.ZIP", "BEN");
  switch (cls) {
    case 0: return {bytes.Run(static_cast<size_t>(bytes.Below(64 * 1024)), true), bytes.Run(4096, true), true};
    case 1: return {bytes.Run(static_cast<size_t>(bytes.Below(64 * 1024)), false), bytes.Run(4096, false), true};
    case 2: return RandomLines(bytes);
    case 3:
      return {std::string(static_cast<size_t>(bytes.Below(70000)), '\0') + "\r\n" +
                  Transfer('D', std::string("\0A\0.ZIP", 7), std::string("\0ANN\0", 5)) +
                  Transfer('U', std::string(12, '\0'), std::string(25, '\0')) + ordinary,
              std::string(4096, '\0') + "\r\n" + Call(std::string("\0ANN\0", 5)), true};
    case 4: return {"\x1A", "\x1A", true};
    case 5: return {"\x1A" + ordinary, Call("ANN"), true};
    case 6:
      return {ordinary + "920314 0905 D   A.ZIP        AN\x1AN\r\n" + ordinary, Call("ANN") + "  920314\x1A" + Call("ANN"),
              true};
    case 7: return EveryByteInNames(bytes);
    case 8: return NamesAtTheirWidths();
    case 9: return LongLines(bytes);
    case 10: return EveryLineEnd();
    case 11:
      return {ordinary, "\x1B[2J\r\n" + Call("ANN", '*') + std::string(19, 'x') + "\r\n" + std::string(17, ' ') +
                            "*\r\n" + Call("SYSOP", '*') + Call("sysop") + bytes.InLineRun(300) + "\r\n" + Call("ANN"),
              true};
    default: return Ordinary(bytes);
  }
}

const char* const kClassNames[] = {"random bytes", "random bytes without a Ctrl-Z", "random lines with hostile names",
                                   "NUL bytes", "only Ctrl-Z", "Ctrl-Z before the lines", "Ctrl-Z inside a line",
                                   "every byte in names", "names at their widths", "long lines",
                                   "every kind of line end", "a caller log of hostile lines", "an ordinary board"};
constexpr int kClasses = 13;

// The logs under their names, the arguments that name them, one thing in
// the way, and on the boards of the options (numbered from 0; -1 for a
// board without) those, all chosen by the seed. The boards of the options
// are mostly of dated lines, and fewer of them ask for help.
Board MakeBoard(uint32_t seed, int optionBoard) {
  bool withOptions = optionBoard >= 0;
  Bytes bytes(seed);
  int cls = static_cast<int>(seed % kClasses);
  if (cls == 9 && seed % 3 != 0) cls = 12;  // the long lines are slow under the sanitizers: fewer of them
  bool dated = withOptions && !bytes.OneIn(3);
  Logs logs = dated ? differential::DatedLogs(bytes) : HostileLogs(cls, bytes);
  Board board;
  const char* const encodings[] = {"", " in UTF-8", " in both character sets"};
  board.what = (dated ? std::string("dated lines") + encodings[static_cast<int>(logs.encoding)] : kClassNames[cls]) +
               ", seed " + std::to_string(seed);

  // The log names: the defaults, lower case, others given as arguments.
  std::string transferName = "FILES.LOG";
  std::string callerName = "ACTIVITY.LOG";
  switch (bytes.Below(8)) {
    case 0:
      transferName = "files.log";
      callerName = "activity.log";
      board.what += ", lower-case logs";
      break;
    case 1:
      transferName = bytes.Pick(std::vector<std::string>{"XFER.LOG", "BJ\x9DRN.LOG", "\x92RLIG.LOG", "\x8FSEN.LOG"});
      board.args = {bytes.OneIn(2) ? transferName : "bj\x9Brn.log"};
      if (board.args[0] == "bj\x9Brn.log") transferName = "BJ\x9DRN.LOG";  // upper-cased as the board's tools do
      board.what += ", transfer log named";
      break;
    case 2:
      transferName = "MY LOG.TXT";
      callerName = "CALLERS.LOG";
      board.args = {"my log.txt", "CALLERS.LOG"};
      board.what += ", both logs named, one with a blank";
      break;
    case 3:
      transferName = "XFER.LOG";
      board.args = {"XFER.LOG", bytes.OneIn(2) ? "NONE.LOG" : "ACTIVITY.LOG"};
      board.what += ", a second log that may be missing";
      break;
    case 4: {
      // A Windows device is no log there, as Linux has no file of its name.
      const std::vector<std::string> devices = {"PRN",      "LPT1",     "CON.LOG", "COM1",    "AUX",
                                                "nul",      "com9.txt", "Lpt3.Log", "NUL .TXT", "CONOUT$"};
      std::string device = bytes.Pick(devices);
      board.args = bytes.OneIn(2) ? std::vector<std::string>{device} : std::vector<std::string>{"FILES.LOG", device};
      board.what += ", a device name as a log";
      break;
    }
    default: break;
  }
  board.entries.push_back({transferName, Kind::kFile, logs.transfer});
  if (logs.hasCaller && !bytes.OneIn(5)) board.entries.push_back({callerName, Kind::kFile, logs.caller});

  // One thing in the way, or none.
  const std::vector<std::string> made = {"KW_UP10.TXT", "KW_DN10.TXT", "KW_DNFIL.TXT", "KW_UP.TMP",   "KW_DN.TMP",
                                         "KW_STAT.TMP", "DEBUG",       "KW_UP10.NEW", "KW_DNFIL.NEW"};
  switch (bytes.Below(12)) {
    case 0: {
      std::string name = bytes.Pick(made);
      board.entries.push_back({name, Kind::kReadOnlyFile, "kept as it was\r\n"});
      board.what += ", " + name + " read-only";
      break;
    }
    case 1: {
      std::string name = bytes.OneIn(8) ? "KW_TALLY.LCK" : bytes.Pick(made);
      board.entries.push_back({name, Kind::kDirectory, ""});
      board.what += ", " + name + " a directory";
      break;
    }
    case 2:
      board.entries[0].kind = Kind::kReadOnlyFile;
      if (board.entries.size() > 1) board.entries[1].kind = Kind::kReadOnlyFile;
      board.what += ", read-only logs";
      break;
    case 3:
      board.entries[0].kind = Kind::kDirectory;
      board.entries[0].bytes.clear();
      board.what += ", the transfer log a directory";
      break;
    case 4:
      if (board.entries.size() > 1) {
        board.entries[1].kind = Kind::kDirectory;
        board.entries[1].bytes.clear();
        board.what += ", the caller log a directory";
      }
      break;
    case 5:
      board.entries.erase(board.entries.begin());
      board.what += ", no transfer log";
      break;
    case 6:
      for (const char* old : {"kw_up10.txt", "kw_dn10.txt", "Kw_DnFil.Txt", "debug", "kw_stat.tmp"}) {
        board.entries.push_back({old, Kind::kFile, "an old lower-case file\r\n"});
      }
      board.what += ", old files in lower case";
      break;
    case 7:
      board.entries.push_back({"DEBUG", Kind::kFile, "an old trace\r\n"});
      board.what += ", an old DEBUG";
      break;
    default: break;
  }

  // Help requests instead of or beside the names, on one board in four.
  switch (withOptions && !bytes.OneIn(4) ? -1 : bytes.Below(24)) {
    case 0: board.args = {"/?"}; break;
    case 1: board.args = {"/h?"}; break;
    case 2: board.args.push_back("/?"); break;
    case 3: board.args = {"-?"}; break;  // no switch: a log of that name
    case 4: board.args = {std::string(130, 'A'), "/?"}; break;  // beyond the 127 characters of the tail
    case 5: board.args.push_back("/x"); break;  // another switch is a name like any argument
    default: break;
  }
  if (!board.args.empty()) {
    board.what += ", arguments";
    for (const std::string& a : board.args) board.what += " [" + a.substr(0, 20) + "]";
  }
  if (withOptions) differential::AddOptions(logs, bytes, optionBoard, &board);
  return board;
}

using NameOf = std::string (*)(const std::string&);

void Materialise(const Board& board, const std::string& directory, NameOf name) {
  for (const Entry& entry : board.entries) {
    std::string path = directory + "/" + name(entry.name);
    if (entry.kind == Kind::kDirectory) {
      std::filesystem::create_directory(path);
      continue;
    }
    WriteFile(path, entry.bytes);
    if (entry.kind == Kind::kReadOnlyFile) SetReadOnly(path, true);
  }
}

// What a run leaves: every entry below the folder by the name the Windows
// build would show (Linux names converted), its kind and read-only bit, and
// a file's bytes with the analysis time put aside into stamps.
struct Left {
  std::map<std::string, std::string> entries;
  std::map<std::string, std::vector<std::string>> stamps;
};

// The journal of a publish cut short names its files by their identities
// (device and index), which are each system's own.
std::string WithoutFileIds(const std::string& journal) {
  std::string text;
  for (size_t at = 0; at < journal.size();) {
    size_t tab = journal.find('\t', at);
    size_t end = journal.find('\n', at);
    if (tab == std::string::npos || (end != std::string::npos && end < tab)) return text + journal.substr(at);
    text += "<file id>";
    at = tab;
    text += journal.substr(at, end == std::string::npos ? std::string::npos : end + 1 - at);
    at = end == std::string::npos ? journal.size() : end + 1;
  }
  return text;
}

void Collect(const std::string& directory, const std::string& prefix, NameOf toCommon, Left* left) {
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    std::string name = prefix + toCommon(entry.path().filename().string());
    struct stat st;
    if (lstat(entry.path().c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      left->entries[name] = "<directory>";
      Collect(entry.path().string(), name + "/", toCommon, left);
      continue;
    }
    std::vector<std::string> stamps;
    std::string bytes = wine_support::WithoutClock(ReadFile(entry.path().string()), &stamps);
    if (entry.path().filename() == "KW_TALLY.PUB") bytes = WithoutFileIds(bytes);
    left->entries[name] = std::string((st.st_mode & S_IWUSR) ? "" : "<read-only> ") + bytes;
    if (!stamps.empty()) left->stamps[name] = stamps;
  }
}

Left LeftIn(const std::string& directory, NameOf toCommon) {
  Left left;
  Collect(directory, "", toCommon, &left);
  return left;
}

std::string Same(const std::string& name) { return name; }

struct Outcome {
  RunResult linux;
  RunResult windows;
  Left linuxBefore;
  Left windowsBefore;
  Left linuxLeft;
  Left windowsLeft;
};

std::string Shown(const std::string& text) { return testing::PrintToString(text.substr(0, 400)); }

// The arguments as each build is given them: the typed ones as they are,
// the others in each build's own form of code page 865.
std::vector<std::string> ArgumentsOf(const Board& board, std::string (*form)(const std::string&)) {
  std::vector<std::string> args = board.typedArgs;
  for (const std::string& a : board.args) args.push_back(form(a));
  return args;
}

void ExpectTheSameEntries(const Left& windows, const Left& linux) {
  EXPECT_EQ(windows.entries.size(), linux.entries.size());
  for (const auto& [name, what] : linux.entries) {
    auto found = windows.entries.find(name);
    if (found == windows.entries.end()) {
      ADD_FAILURE() << name << " is left by the Linux build only";
      continue;
    }
    EXPECT_TRUE(found->second == what) << name << ": Windows " << Shown(found->second) << ", Linux " << Shown(what);
  }
  for (const auto& [name, what] : windows.entries) {
    if (linux.entries.count(name) == 0) ADD_FAILURE() << name << " is left by the Windows build only";
  }
  for (const auto& [name, stamps] : linux.stamps) {
    auto found = windows.stamps.find(name);
    if (found == windows.stamps.end() || found->second.size() != stamps.size()) continue;  // told above
    for (size_t i = 0; i < stamps.size(); ++i) {
      EXPECT_EQ(wine_support::ClockDifference(found->second[i], stamps[i]), "") << name;
    }
  }
}

TEST(DifferentialTally, TheLinuxAndTheWindowsBuildLeaveTheSameBoards) {
  WindowsBuild build = wine_support::FindWindowsBuild();
  ASSERT_FALSE(build.bin.empty());
  std::vector<Board> boards;
  for (int i = 0; i < kPlainBoards + kOptionBoards; ++i) {
    boards.push_back(MakeBoard(kFirstSeed + static_cast<uint32_t>(i), i >= kPlainBoards ? i - kPlainBoards : -1));
  }
  std::vector<Outcome> outcomes(boards.size());
  std::atomic<size_t> next{0};
  std::atomic<int> failedStarts{0};
  auto work = [&] {
    for (size_t i; (i = next++) < boards.size();) {
      const Board& board = boards[i];
      Outcome& o = outcomes[i];
      TempDir linuxDir;
      TempDir windowsDir;
      Materialise(board, linuxDir.path(), wine_support::LinuxName);
      Materialise(board, windowsDir.path(), wine_support::WindowsName);
      if (board.wrongOption) {
        o.linuxBefore = LeftIn(linuxDir.path(), wine_support::WindowsName);
        o.windowsBefore = LeftIn(windowsDir.path(), Same);
      }
      o.linux = wine_support::Run(KW_TALLY_PATH, ArgumentsOf(board, wine_support::LinuxArgument), linuxDir.path(),
                                  board.environment);
      // A run that wrote nothing at all and failed never reached the
      // program (every run of it shows its banner first, or a quiet one its
      // failure's line): wine failed to start it, now and then under this
      // load. Such a start is tried again, and counted.
      for (int attempt = 0; attempt < 3; ++attempt) {
        o.windows = wine_support::RunUnderWine(build, "KW_TALLY.EXE", ArgumentsOf(board, wine_support::WindowsArgument),
                                               windowsDir.path(), board.environment);
        if (!o.windows.output.empty() || !o.windows.errors.empty() || o.windows.exitCode == 0) break;
        ++failedStarts;
      }
      o.linuxLeft = LeftIn(linuxDir.path(), wine_support::WindowsName);
      o.windowsLeft = LeftIn(windowsDir.path(), Same);
    }
  };
  std::vector<std::thread> workers;
  unsigned threads = std::max(2u, std::min(8u, std::thread::hardware_concurrency()));
  for (unsigned t = 0; t < threads; ++t) workers.emplace_back(work);
  for (std::thread& w : workers) w.join();

  std::map<int, int> exitCodes[2];
  int wrongOptions = 0;
  for (size_t i = 0; i < boards.size(); ++i) {
    const Board& board = boards[i];
    SCOPED_TRACE(board.what);
    const Outcome& o = outcomes[i];
    EXPECT_EQ(o.windows.exitCode, o.linux.exitCode) << Shown(o.windows.output) << Shown(o.windows.errors);
    EXPECT_EQ(o.windows.output, o.linux.output);
    EXPECT_EQ(wine_support::FailureLineDifference(o.windows.errors, o.linux.errors), "");
    // A failure is told in one line, and a run that ends well tells none.
    EXPECT_EQ(wine_support::ErrorLines(o.linux.errors, "\n").size(), o.linux.exitCode == 0 ? 0u : 1u)
        << Shown(o.linux.errors);
    ExpectTheSameEntries(o.windowsLeft, o.linuxLeft);
    if (board.quiet || board.wrongOption) {
      EXPECT_EQ(o.windows.output, "");
      EXPECT_EQ(o.linux.output, "");
    }
    if (board.wrongOption) {
      ++wrongOptions;
      EXPECT_EQ(o.linux.exitCode, 1);
      EXPECT_EQ(o.linuxLeft.entries, o.linuxBefore.entries) << "the Linux board untouched";
      EXPECT_EQ(o.windowsLeft.entries, o.windowsBefore.entries) << "the Windows board untouched";
    }
    ++exitCodes[i >= kPlainBoards][o.linux.exitCode];
  }
  // The boards must reach every way a run ends, or the comparison says little.
  for (auto& codes : exitCodes) {
    EXPECT_GT(codes[0], kPlainBoards / 4);
    EXPECT_GT(codes[1], kPlainBoards / 10);
  }
  std::string summary;
  for (int kind = 0; kind < 2; ++kind) {
    summary += kind == 0 ? "; without options" : "; with options";
    for (const auto& [code, count] : exitCodes[kind]) {
      summary += " exit " + std::to_string(code) + ": " + std::to_string(count);
    }
  }
  std::printf("%zu boards compared%s (%d with a wrong option); wine starts tried again: %d\n", boards.size(),
              summary.c_str(), wrongOptions, failedStarts.load());
  EXPECT_LT(failedStarts.load(), static_cast<int>(boards.size()) / 20);  // more would be wine no longer working here
}

}  // namespace
