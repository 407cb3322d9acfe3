// The test build runs every program and test under AddressSanitizer with its
// leak check and UndefinedBehaviorSanitizer, so a leak or undefined
// behaviour anywhere fails the run that meets it. These cases make sure the
// checks are really on: a child that leaks, and one that overflows a signed
// counter, must each be stopped with a report.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "tests/support/test_support.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// Kept where the optimiser cannot see through them.
volatile int keptValue = INT_MAX;
char* volatile keptPointer = nullptr;

TEST(Sanitizers, ALeakEndsTheProgramWithALeakReport) {
  if (!kSanitized) GTEST_SKIP() << "not a sanitizer build";
  RunResult end = RunInChild([] {
    keptPointer = new char[64];
    keptPointer = nullptr;  // the only pointer to the block is gone
  });
  EXPECT_NE(end.exitCode, 0);
  EXPECT_NE(end.errors.find("LeakSanitizer: detected memory leaks"), std::string::npos) << end.errors;
}

TEST(Sanitizers, ASignedOverflowStopsTheProgram) {
  if (!kSanitized) GTEST_SKIP() << "not a sanitizer build";
  RunResult end = RunInChild([] {
    int value = keptValue;
    keptValue = value + 1;
  });
  EXPECT_TRUE(end.exitCode > 0 || end.signal != 0);
  EXPECT_NE(end.errors.find("runtime error: signed integer overflow"), std::string::npos) << end.errors;
}

}  // namespace
