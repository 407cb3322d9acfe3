// A test that needs a tool or a device of the machine (tmux, /dev/full, bash)
// skips without it on a developer's machine, saying what was missing, and
// fails under CI (the environment variable CI set and not empty), where a
// skipped test would let the run pass without testing what it claims.
#ifndef KW_TESTS_SUPPORT_REQUIRE_TOOL_H_
#define KW_TESTS_SUPPORT_REQUIRE_TOOL_H_

#include <gtest/gtest.h>

#include <cstdlib>

inline bool UnderCi() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && *ci != '\0';
}

// Ends the current test function (or fixture SetUp) when available is false:
// a fatal failure under CI, a skip elsewhere. tool names what is missing.
#define KW_REQUIRE_TOOL(available, tool)                                              \
  do {                                                                                \
    if (!(available)) {                                                               \
      if (UnderCi()) {                                                                \
        GTEST_FAIL() << (tool) << " is missing; CI is set, so this test fails "       \
                     << "instead of skipping";                                        \
      } else {                                                                        \
        GTEST_SKIP() << (tool) << " is missing, so this test did not run";            \
      }                                                                               \
    }                                                                                 \
  } while (false)

#endif  // KW_TESTS_SUPPORT_REQUIRE_TOOL_H_
