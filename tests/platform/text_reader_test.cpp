// TextReader: where lines end, long lines, Ctrl-Z, buffer boundaries, pipes
// and read failures, the bytes read or taken from a mapping of the file,
// and a mapped file cut or grown while it is read.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "common/text_file.h"
#include "platform/file_names.h"
#include "tests/support/require_tool.h"
#include "tests/support/test_support.h"

namespace {

using Lines = std::vector<std::string>;

// How the lines are taken: copied, viewed, in turn, or all in one loop.
enum class Way { kCopies, kViews, kInTurn, kEach };
using Bytes = TextReader::Bytes;

// ForEachLine's lines; each may be read in the padding around it, which
// the sanitizers check lies inside the reader's memory.
Lines ReadEach(const std::string& path, Bytes bytes = Bytes::kRead) {
  Lines lines;
  TextReader reader;
  EXPECT_TRUE(reader.Open(path, DosFile::Links::kFollow, DosFile::Wait::kForWriter, bytes));
  EXPECT_TRUE(reader.ForEachLine([&](std::string_view line) {
    volatile char around = line.data()[-static_cast<std::ptrdiff_t>(TextReader::kViewPaddingBefore)];
    around = line.data()[line.size() + TextReader::kViewPaddingAfter - 1];
    (void)around;
    lines.emplace_back(line);
    return true;
  }));
  EXPECT_TRUE(reader.AtEnd());
  EXPECT_TRUE(reader.Close());
  return lines;
}

// Reads the whole text the way the programs do: test the end, read a line.
Lines ReadAll(const std::string& path, Way way = Way::kCopies, Bytes bytes = Bytes::kRead) {
  if (way == Way::kEach) return ReadEach(path, bytes);
  Lines lines;
  TextReader reader;
  EXPECT_TRUE(reader.Open(path, DosFile::Links::kFollow, DosFile::Wait::kForWriter, bytes));
  while (!reader.AtEnd()) {
    if (way == Way::kViews || (way == Way::kInTurn && lines.size() % 2 == 1)) {
      std::string_view line;
      EXPECT_TRUE(reader.ReadLineView(&line));
      lines.emplace_back(line);
    } else {
      ShortString<255> line;
      EXPECT_TRUE(reader.ReadLine(&line));
      lines.push_back(line.str());
    }
  }
  EXPECT_TRUE(reader.Close());
  return lines;
}

// The lines read with copies; views, both in turn and the one loop must
// give the same, the bytes read or mapped.
Lines ReadBytes(const TempDir& dir, const std::string& bytes) {
  WriteFile(dir.File("TEXT.TXT"), bytes);
  Lines lines = ReadAll(dir.File("TEXT.TXT"));
  for (Bytes from : {Bytes::kRead, Bytes::kMappedWhereRegular}) {
    for (Way way : {Way::kCopies, Way::kViews, Way::kInTurn, Way::kEach}) {
      EXPECT_EQ(ReadAll(dir.File("TEXT.TXT"), way, from), lines) << static_cast<int>(way) << static_cast<int>(from);
    }
  }
  return lines;
}

// The rules without any buffering, to check the buffered reader against.
Lines ExpectedLines(const std::string& bytes) {
  std::string text = bytes.substr(0, bytes.find('\x1a'));
  Lines lines;
  size_t i = 0;
  while (i < text.size()) {
    size_t stop = text.find_first_of("\r\n", i);
    if (stop == std::string::npos) stop = text.size();
    lines.push_back(text.substr(i, std::min<size_t>(stop - i, 255)));
    i = stop;
    if (i < text.size() && text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    ++i;
  }
  return lines;
}

}  // namespace

TEST(TextReader, LineEndsCtrlZAndLongLines) {
  const std::string x255(255, 'x');
  struct Case {
    std::string bytes;
    Lines lines;
  } cases[] = {
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb\n", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},
      {"a\n\rb", {"a", "", "b"}},
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"\r\n", {""}},
      {"no line end", {"no line end"}},
      {"", {}},
      {"ab\x1a" "cd\r\n", {"ab"}},
      {"ab\r\n\x1a" "cd\r\n", {"ab"}},
      {"\x1a" "ab", {}},
      {x255 + "\r\nb", {x255, "b"}},
      {x255 + "y\r\nb", {x255, "b"}},
      {x255 + std::string(500, 'y') + "\nb", {x255, "b"}},
      {x255 + "yy\x1a" "b\r\n", {x255}},  // a Ctrl-Z in the skipped rest still ends the text
      {"\x8f\x9d\x92\r\n", {"\x8f\x9d\x92"}},
  };
  TempDir dir;
  for (const Case& c : cases) {
    EXPECT_EQ(ReadBytes(dir, c.bytes), c.lines) << testing::PrintToString(c.bytes.substr(0, 20));
  }
}

TEST(TextReader, ReadingAtTheEndGivesEmptyLinesAndSuccess) {
  TempDir dir;
  WriteFile(dir.File("TEXT.TXT"), "only\x1a" "after");
  TextReader reader;
  ASSERT_TRUE(reader.Open(dir.File("TEXT.TXT")));
  ShortString<255> line;
  EXPECT_TRUE(reader.ReadLine(&line));
  EXPECT_EQ(line.view(), "only");
  EXPECT_TRUE(reader.AtEnd());
  for (int i = 0; i < 2; ++i) {
    line = "stale";
    EXPECT_TRUE(reader.ReadLine(&line));
    EXPECT_TRUE(line.empty());
  }
  EXPECT_TRUE(reader.Close());
}

TEST(TextReader, EveryTruncationReadsItsPrefixLines) {
  const std::string input = "ab\r\ncd\r\ref\n\ngh\n\r" + std::string(300, 'z') + "\r\nij\x1akl\r\n";
  TempDir dir;
  for (size_t n = 0; n <= input.size(); ++n) {
    std::string prefix = input.substr(0, n);
    ASSERT_EQ(ReadBytes(dir, prefix), ExpectedLines(prefix)) << "prefix of " << n << " bytes";
  }
}

TEST(TextReader, LineEndsAcrossTheBufferBoundary) {
  const size_t kBuffer = TextReader::kBufferSize;
  TempDir dir;
  for (std::string end : {"\r\n", "\r", "\n", "\n\r", "\r\r", "\x1a"}) {
    for (size_t at : {kBuffer - 2, kBuffer - 1, kBuffer, 2 * kBuffer - 1}) {
      // Lines of 99 characters up to near the boundary, then one line whose
      // end starts at byte 'at'.
      std::string bytes;
      while (bytes.size() + 100 + 10 < at) bytes += std::string(99, 'a') + "\n";
      bytes += std::string(at - bytes.size(), 'b') + end + "tail\r\n";
      ASSERT_EQ(bytes.substr(at, end.size()), end);
      Lines got = ReadBytes(dir, bytes);
      EXPECT_EQ(got, ExpectedLines(bytes)) << testing::PrintToString(end) << " at " << at;
    }
  }
}

// A line that asks to stop is the last one given; the reader goes on from
// the next, wherever the buffer's end cut the text.
TEST(TextReader, TheOneLoopStopsWhereItIsAsked) {
  TempDir dir;
  std::string bytes;
  for (int i = 0; bytes.size() < 3 * TextReader::kBufferSize; ++i) bytes += "line " + std::to_string(i) + "\r\n";
  WriteFile(dir.File("TEXT.TXT"), bytes);
  Lines all = ExpectedLines(bytes);
  for (size_t stopAt : {size_t{0}, size_t{1}, all.size() / 3, all.size() - 1}) {
    TextReader reader;
    ASSERT_TRUE(reader.Open(dir.File("TEXT.TXT")));
    Lines got;
    EXPECT_TRUE(reader.ForEachLine([&](std::string_view line) {
      got.emplace_back(line);
      return got.size() <= stopAt;
    }));
    ASSERT_EQ(got.size(), stopAt + 1);
    EXPECT_EQ(got.back(), all[stopAt]);
    ShortString<255> next;
    EXPECT_TRUE(reader.ReadLine(&next));
    EXPECT_EQ(next.str(), stopAt + 1 < all.size() ? all[stopAt + 1] : "") << stopAt;
    EXPECT_TRUE(reader.Close());
  }
}

// Lines of a log, numbered, in several of the reader's buffers.
std::string NumberedLines(size_t bytes) {
  std::string text;
  for (int i = 0; text.size() < bytes; ++i) text += "line " + std::to_string(i) + "\r\n";
  return text;
}

// A mapped file that another process cuts while it is read: the reading
// fails as a failed read does, whether the cut took pages the reader had
// still to touch (which would have ended the program with SIGBUS) or only
// the end of the last one (found when the mapping's bytes are used up).
// Every line given up to the cut is the file's; after it, the bytes the
// cut took read as zeros, which only the lines already found in the 64
// bytes being read can still show.
TEST(TextReader, AMappedFileCutWhileItIsReadFailsTheReading) {
  TempDir dir;
  const std::string text = NumberedLines(8 * TextReader::kBufferSize);
  const Lines all = ExpectedLines(text);
  struct Case {
    const char* what;
    size_t cutAfterLine;
    size_t cutTo;
  } cases[] = {
      {"to its first page", 10, 4096},
      {"to nothing", all.size() / 2, 0},
      {"by a few bytes at its end", all.size() / 2, text.size() - 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(dir.File("TEXT.TXT"), text);
    TextReader reader;
    ASSERT_TRUE(reader.Open(dir.File("TEXT.TXT"), DosFile::Links::kFollow, DosFile::Wait::kForWriter,
                            Bytes::kMappedWhereRegular));
    const size_t kept = ExpectedLines(text.substr(0, c.cutTo)).size();  // the lines the cut leaves
    size_t given = 0;
    EXPECT_FALSE(reader.ForEachLine([&](std::string_view line) {
      ++given;
      if (given <= c.cutAfterLine) {
        EXPECT_EQ(line, all[given - 1]);
      } else {
        EXPECT_TRUE(line == all[given - 1] || line.find_first_not_of('\0') == std::string_view::npos);
        EXPECT_LE(given, std::max(c.cutAfterLine, kept) + 64);  // at most a mark a byte
      }
      if (given == c.cutAfterLine) {
        EXPECT_EQ(truncate(dir.File("TEXT.TXT").c_str(), static_cast<off_t>(c.cutTo)), 0);
      }
      return true;
    }));
    EXPECT_FALSE(reader.Close());
  }
}

// What is written to a mapped file after it was opened is read after the
// bytes mapped, as reads would have read it.
TEST(TextReader, AMappedFileReadsOnIntoWhatIsWrittenLater) {
  TempDir dir;
  const std::string text = NumberedLines(2 * TextReader::kBufferSize) + "cut";
  WriteFile(dir.File("TEXT.TXT"), text);
  TextReader reader;
  ASSERT_TRUE(reader.Open(dir.File("TEXT.TXT"), DosFile::Links::kFollow, DosFile::Wait::kForWriter,
                          Bytes::kMappedWhereRegular));
  int fd = open(dir.File("TEXT.TXT").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  const std::string more = " line\r\nlast\r\n";
  ASSERT_EQ(write(fd, more.data(), more.size()), static_cast<ssize_t>(more.size()));
  close(fd);
  Lines got;
  EXPECT_TRUE(reader.ForEachLine([&](std::string_view line) {
    got.emplace_back(line);
    return true;
  }));
  EXPECT_TRUE(reader.Close());
  EXPECT_EQ(got, ExpectedLines(text + " line\r\nlast\r\n"));
}

TEST(TextReader, ReadsFromAPipe) {
  TempDir dir;
  std::string fifo = dir.File("PIPE.LOG");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
  EXPECT_TRUE(NameExists(fifo));
  std::thread writer([&] {
    int fd = open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    // Separate writes, so the reader gets the text in pieces, one mid CR LF.
    for (const char* piece : {"first\r", "\nsecond\r\n", "third"}) {
      ssize_t ignored = write(fd, piece, strlen(piece));
      (void)ignored;
      usleep(10000);
    }
    close(fd);
  });
  Lines lines = ReadAll(fifo, Way::kEach);
  writer.join();
  EXPECT_EQ(lines, (Lines{"first", "second", "third"}));
}

TEST(TextReader, AReadFailureEndsTheTextAndIsReported) {
  // Reading this process's memory at offset 0 fails with an I/O error.
  const char* kUnreadable = "/proc/self/mem";
  KW_REQUIRE_TOOL(access(kUnreadable, R_OK) == 0, kUnreadable);
  TextReader reader;
  ASSERT_TRUE(reader.Open(kUnreadable));
  ShortString<255> line;
  EXPECT_FALSE(reader.ReadLine(&line));
  EXPECT_TRUE(reader.AtEnd());
  EXPECT_FALSE(reader.ReadLine(&line));
  EXPECT_FALSE(reader.Close());

  // A failure first met by the end test still reaches Close.
  ASSERT_TRUE(reader.Open(kUnreadable));
  EXPECT_TRUE(reader.AtEnd());
  EXPECT_FALSE(reader.Close());

  // The one loop reports it, having given no line.
  ASSERT_TRUE(reader.Open(kUnreadable));
  int given = 0;
  EXPECT_FALSE(reader.ForEachLine([&](std::string_view) { return ++given > 0; }));
  EXPECT_EQ(given, 0);
  EXPECT_FALSE(reader.Close());
}

TEST(TextReader, OpenFailsForMissingNamesAndDirectories) {
  TempDir dir;
  TextReader reader;
  EXPECT_FALSE(reader.Open(dir.File("MISSING.LOG")));
  EXPECT_FALSE(reader.Open(dir.path()));
  EXPECT_FALSE(reader.is_open());
  ShortString<255> line;
  EXPECT_FALSE(reader.ReadLine(&line));
  EXPECT_TRUE(reader.AtEnd());
}

// A limit on the text: the file reads as if it held only its first bytes,
// and the reader tells whether the text went on; a device that never ends
// ends there.
TEST(TextReader, ALimitEndsTheTextAndSaysWhetherItWentOn) {
  TempDir dir;
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "line " + std::to_string(i) + "\r\n";
  struct Case {
    const char* what;
    std::string bytes;
    size_t limit;
    bool goesOn;
  } cases[] = {
      {"cut within a buffer", text, 100, true},
      {"cut past a buffer", text, 100000, true},
      {"the whole text", text, text.size(), false},
      {"a Ctrl-Z before the limit", "one\r\ntwo\x1A" + text, 1000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(dir.File("TEXT.TXT"), c.bytes);
    for (Bytes from : {Bytes::kRead, Bytes::kMappedWhereRegular}) {
      TextReader reader;
      ASSERT_TRUE(reader.Open(dir.File("TEXT.TXT"), DosFile::Links::kFollow, DosFile::Wait::kForWriter, from));
      reader.LimitText(c.limit);
      Lines lines;
      ShortString<255> line;
      while (!reader.AtEnd()) {
        ASSERT_TRUE(reader.ReadLine(&line));
        lines.push_back(line.str());
      }
      EXPECT_EQ(lines, ExpectedLines(c.bytes.substr(0, c.limit)));
      EXPECT_EQ(reader.TextGoesOn(), c.goesOn);
      EXPECT_TRUE(reader.Close());
    }
  }

  TextReader zeros;
  ASSERT_TRUE(zeros.Open("/dev/zero", DosFile::Links::kFollow, DosFile::Wait::kNever));
  zeros.LimitText(100000);
  ShortString<255> line;
  ASSERT_TRUE(zeros.ReadLine(&line));
  EXPECT_EQ(line.str(), std::string(255, '\0'));
  EXPECT_TRUE(zeros.AtEnd());
  EXPECT_TRUE(zeros.TextGoesOn());
  EXPECT_TRUE(zeros.Close());
}
