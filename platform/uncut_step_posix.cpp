// UncutStep on POSIX: every signal that can be blocked waits, blocked, until
// the step is over; one that came meanwhile is delivered when the old mask
// comes back. Steps do not nest.
#include <signal.h>

#include "platform/uncut_step.h"

namespace {

sigset_t maskBefore;

}  // namespace

UncutStep::UncutStep() {
  sigset_t all;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &maskBefore);
}

UncutStep::~UncutStep() { sigprocmask(SIG_SETMASK, &maskBefore, nullptr); }

// A blocked signal's handler cannot run during the step, so there is nothing
// to wait for here.
void WaitForUncutStep() {}
