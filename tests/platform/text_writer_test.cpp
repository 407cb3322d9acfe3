// TextWriter: CR LF line ends, buffering across many lines, and write
// failures reported rather than lost.
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "common/text_file.h"
#include "tests/support/test_support.h"

TEST(TextWriter, WritesCrLfLines) {
  TempDir dir;
  std::string path = dir.File("KW_UP10.TXT");
  // The old content is 28 bytes and the new 15, so remains of it would show at the end if Create
  // did not empty the file.
  WriteFile(path, "an older and longer report\r\n");
  TextWriter writer;
  ASSERT_TRUE(writer.Create(path));
  EXPECT_TRUE(writer.WriteLine("Top"));
  // Write adds no line end, so both pieces form the one line "ab", which the empty WriteLine call
  // ends.
  EXPECT_TRUE(writer.Write("a"));
  EXPECT_TRUE(writer.Write("b"));
  EXPECT_TRUE(writer.WriteLine());
  EXPECT_TRUE(writer.WriteLine(""));
  EXPECT_TRUE(writer.WriteLine("\x9d\x1b"));
  EXPECT_TRUE(writer.Close());
  EXPECT_EQ(ReadFile(path), "Top\r\nab\r\n\r\n\x9d\x1b\r\n");
}

TEST(TextWriter, ManyLinesRoundTrip) {
  TempDir dir;
  std::string path = dir.File("KW_DNFIL.TXT");
  std::string expected;
  TextWriter writer;
  ASSERT_TRUE(writer.Create(path));
  for (int i = 0; i < 20000; ++i) {
    // The varying tail of 0 to 89 dots changes the line lengths, so the buffer fills at different
    // places within a line.
    std::string line = "line " + std::to_string(i) + std::string(static_cast<size_t>(i % 90), '.');
    ASSERT_TRUE(writer.WriteLine(line));
    expected += line + "\r\n";
  }
  std::string big(200000, 'x');  // wider than the buffer
  ASSERT_TRUE(writer.WriteLine(big));
  expected += big + "\r\n";
  EXPECT_TRUE(writer.Close());
  // The file is compared after Close, since until then the last lines may still be in the buffer.
  EXPECT_EQ(ReadFile(path), expected);

  TextReader reader;
  ASSERT_TRUE(reader.Open(path));
  ShortString<255> line;
  ASSERT_TRUE(reader.ReadLine(&line));
  EXPECT_EQ(line.view(), "line 0");
  EXPECT_TRUE(reader.Close());
}

TEST(TextWriter, AFailedWriteIsReportedByClose) {
  TempDir dir;
  // Under a limit of zero bytes the file can be created but not filled. The short line stays in
  // the buffer, so the failure first shows at Close.
  RunResult buffered = RunWithFileSizeLimit(0, [&] {
    TextWriter writer;
    return writer.Create(dir.File("FULL.TXT")) && writer.WriteLine("buffered, so not yet known to fail") &&
           !writer.Close();
  });
  EXPECT_EQ(buffered.exitCode, 0);
  // This line is wider than the buffer, so WriteLine itself meets the failure. The failure then
  // sticks: a short line that would fit the buffer is refused too, and Close still reports it.
  RunResult large = RunWithFileSizeLimit(0, [&] {
    TextWriter writer;
    return writer.Create(dir.File("FULL.TXT")) && !writer.WriteLine(std::string(200000, 'x')) &&
           !writer.WriteLine("after a failure") && !writer.Close();
  });
  EXPECT_EQ(large.exitCode, 0);
}

TEST(TextWriter, ClosedWriterRefusesWork) {
  TextWriter writer;
  EXPECT_FALSE(writer.WriteLine("x"));
  EXPECT_FALSE(writer.Close());
}
