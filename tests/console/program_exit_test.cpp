// The files a run must not leave behind: removed the last listed first, so
// that the board's lock, taken before anything else, is the last name gone.
#include <sys/inotify.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/program_exit.h"
#include "tests/support/test_support.h"

namespace {

// The names removed from the directory since the watch began, in order.
std::vector<std::string> RemovedNames(int watch) {
  std::vector<std::string> names;
  alignas(inotify_event) char buffer[4096];
  ssize_t got = read(watch, buffer, sizeof buffer);
  for (ssize_t at = 0; at < got;) {
    const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
    if ((event->mask & IN_DELETE) != 0 && event->len > 0) names.emplace_back(event->name);
    at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
  }
  return names;
}

TEST(DoomedFiles, TheLockListedFirstGoesLastAndAKeptFileStays) {
  TempDir board;
  for (const char* name : {"KW_TALLY.LCK", "KW_UP.TMP", "KW_DOWN.TMP", "KW_FILES.TMP"}) {
    WriteFile(board.File(name), "x");
  }
  int watch = inotify_init1(IN_NONBLOCK);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, board.path().c_str(), IN_DELETE), 0);

  RemoveOnAbnormalEnd(board.File("KW_TALLY.LCK").c_str());
  RemoveOnAbnormalEnd(board.File("KW_UP.TMP").c_str());
  RemoveOnAbnormalEnd(board.File("KW_DOWN.TMP").c_str());
  KeepFile(board.File("KW_UP.TMP").c_str());  // its place is taken by the next
  RemoveOnAbnormalEnd(board.File("KW_FILES.TMP").c_str());
  RemoveDoomedFiles();

  EXPECT_EQ(RemovedNames(watch), (std::vector<std::string>{"KW_FILES.TMP", "KW_DOWN.TMP", "KW_TALLY.LCK"}));
  EXPECT_EQ(access(board.File("KW_UP.TMP").c_str(), F_OK), 0);
  close(watch);
}

}  // namespace
