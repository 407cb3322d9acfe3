// The test build runs every program and test under AddressSanitizer with its
// leak check and UndefinedBehaviorSanitizer, so a leak or undefined
// behaviour anywhere fails the run that meets it. These cases make sure the
// checks are really on: a child that leaks, and one that overflows a signed
// counter, must each be stopped with a report.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

struct ChildEnd {
  int exitCode = -1;
  int signal = 0;
  std::string output;
};

ChildEnd RunChild(const std::function<void()>& body) {
  int out[2];
  if (pipe(out) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 2);
    close(out[0]);
    body();
    std::exit(0);
  }
  close(out[1]);
  ChildEnd end;
  char buffer[4096];
  ssize_t n;
  while ((n = read(out[0], buffer, sizeof buffer)) > 0) end.output.append(buffer, static_cast<size_t>(n));
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) end.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) end.signal = WTERMSIG(status);
  return end;
}

// Kept where the optimiser cannot see through them.
volatile int kept_value = INT_MAX;
char* volatile kept_pointer = nullptr;

TEST(Sanitizers, ALeakEndsTheProgramWithALeakReport) {
  if (!kSanitized) GTEST_SKIP() << "not a sanitizer build";
  ChildEnd end = RunChild([] {
    kept_pointer = new char[64];
    kept_pointer = nullptr;  // the only pointer to the block is gone
  });
  EXPECT_NE(end.exitCode, 0);
  EXPECT_NE(end.output.find("LeakSanitizer: detected memory leaks"), std::string::npos) << end.output;
}

TEST(Sanitizers, ASignedOverflowStopsTheProgram) {
  if (!kSanitized) GTEST_SKIP() << "not a sanitizer build";
  ChildEnd end = RunChild([] {
    int value = kept_value;
    kept_value = value + 1;
  });
  EXPECT_TRUE(end.exitCode > 0 || end.signal != 0);
  EXPECT_NE(end.output.find("runtime error: signed integer overflow"), std::string::npos) << end.output;
}

}  // namespace
