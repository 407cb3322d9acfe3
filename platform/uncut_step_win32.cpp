// UncutStep on Windows: closing the console window, logging off or shutting
// down reaches the console's control handler on a thread of its own, and the
// process ends once the handler returns. A step holds a mutex while it runs;
// the way out takes that mutex before it removes the run's files, waiting
// for a running step for at most a little less than the five seconds Windows
// gives the handler, so that the step ends whole (the new reports all in
// place, or all still under their new names). The way out keeps the mutex:
// the program is ending, and no step starts after it. A step's own thread
// holds the mutex already and does not wait for itself.
#include <windows.h>

#include "platform/uncut_step.h"

namespace {

constexpr DWORD kMaxWaitMs = 4000;

// Made at the first use, on whichever thread comes first.
HANDLE StepMutex() {
  static HANDLE mutex = CreateMutexW(nullptr, FALSE, nullptr);
  return mutex;
}

}  // namespace

// A mutex left by a thread that ended holding it (a way out that was
// tested, not taken) is had all the same.
UncutStep::UncutStep() { WaitForSingleObject(StepMutex(), INFINITE); }

UncutStep::~UncutStep() { ReleaseMutex(StepMutex()); }

void WaitForUncutStep() { WaitForSingleObject(StepMutex(), kMaxWaitMs); }
