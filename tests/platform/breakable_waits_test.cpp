// A read that waits for a FIFO's writer looks for Ctrl-Break now and then,
// not only when a signal cuts the wait short: a break that came just before
// the wait began has no wait left to interrupt.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "common/program_exit.h"
#include "platform/dos_file.h"
#include "tests/support/test_support.h"

namespace {

// The break check stands in for the writer: each look for a break writes
// the next bytes into the FIFO, so that a wait which never looks never ends
// (and the alarm ends the test).
std::string fifoPath;
std::string nextBytes;
int writer = -1;

void WriteTheNextBytes() {
  if (nextBytes.empty()) return;
  if (writer < 0) writer = open(fifoPath.c_str(), O_WRONLY | O_NONBLOCK);
  if (writer >= 0 && write(writer, nextBytes.data(), nextBytes.size()) > 0) nextBytes.clear();
}

std::string ReadSome(DosFile& file) {
  char buffer[64];
  size_t got = 0;
  if (!file.Read(buffer, sizeof buffer, &got)) return "<failed>";
  return std::string(buffer, got);
}

TEST(BreakableWaits, OpeningAndReadingAFifoLookForABreakWhileTheyWait) {
  TempDir board;
  fifoPath = board.File("FILES.LOG");
  ASSERT_EQ(mkfifo(fifoPath.c_str(), 0600), 0);
  alarm(20);
  SetBreakCheck(WriteTheNextBytes);

  nextBytes = "first";
  DosFile log;
  ASSERT_TRUE(log.OpenExisting(fifoPath, DosFile::Access::kRead));  // waits for its writer
  EXPECT_EQ(ReadSome(log), "first");
  nextBytes = "second";
  EXPECT_EQ(ReadSome(log), "second");  // waits for its next bytes

  SetBreakCheck(nullptr);
  alarm(0);
  close(writer);
  EXPECT_EQ(ReadSome(log), "");
  EXPECT_TRUE(log.Close());
}

}  // namespace
