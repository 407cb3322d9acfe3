// UncutStep: the operating system's part in a step that must not be cut
// short.
#ifndef KW_PLATFORM_UNCUT_STEP_H_
#define KW_PLATFORM_UNCUT_STEP_H_

// A step that must not be cut short, putting the new reports in place: while
// an UncutStep lives, a signal or console event that would end the program
// waits, and takes effect when the step is over. On POSIX the signals are
// blocked; on Windows the console's close, logoff and shutdown events, which
// a handler on another thread meets, wait in WaitForUncutStep.
class UncutStep {
 public:
  UncutStep();
  ~UncutStep();
  UncutStep(const UncutStep&) = delete;
  UncutStep& operator=(const UncutStep&) = delete;
};
// Returns once no UncutStep lives (at most a few seconds); the way out calls
// it before it removes the run's files.
void WaitForUncutStep();

#endif  // KW_PLATFORM_UNCUT_STEP_H_
