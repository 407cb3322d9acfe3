// Ending the program: the registered restore routines run once, on every way
// out, and the files a run must not leave behind are removed.
#include "common/program_exit.h"
#include "platform/uncut_step.h"

#include <cstdlib>
#include <cstring>

#include "platform/file_names.h"

namespace {

constexpr int kMaxHooks = 8;
ExitHook hooks[kMaxHooks];
int hookCount = 0;
bool hooksRan = false;

constexpr int kMaxDoomed = 8;
constexpr int kMaxPath = 256;
char doomed[kMaxDoomed][kMaxPath];
volatile bool doomedInUse[kMaxDoomed] = {};
// When each was listed: the files go in the reverse order, so that the
// board's lock, listed first, goes last, once nothing else of the run is
// left for a run that takes the board next to find.
volatile unsigned doomedOrder[kMaxDoomed] = {};
unsigned listed = 0;

BreakCheck breakCheck = nullptr;

}  // namespace

void AddExitHook(ExitHook hook) {
  if (hookCount < kMaxHooks) hooks[hookCount++] = hook;
}

void RunExitHooks() {
  if (hooksRan) return;
  hooksRan = true;
  RemoveDoomedFiles();
  for (int i = hookCount - 1; i >= 0; --i) hooks[i]();
}

void ExitProgram(int code) {
  RunExitHooks();
  std::exit(code);
}

void RemoveOnAbnormalEnd(const char* path) {
  if (std::strlen(path) >= static_cast<size_t>(kMaxPath)) return;
  for (int i = 0; i < kMaxDoomed; ++i) {
    if (doomedInUse[i]) continue;
    std::strcpy(doomed[i], path);
    doomedOrder[i] = ++listed;
    doomedInUse[i] = true;
    return;
  }
}

void KeepFile(const char* path) {
  for (int i = 0; i < kMaxDoomed; ++i) {
    if (doomedInUse[i] && std::strcmp(doomed[i], path) == 0) doomedInUse[i] = false;
  }
}

// A step that puts the new reports in place ends first, so that complete
// new reports are never removed half-way through their publish.
void RemoveDoomedFiles() {
  WaitForUncutStep();
  for (;;) {
    int last = -1;
    for (int i = 0; i < kMaxDoomed; ++i) {
      if (doomedInUse[i] && (last < 0 || doomedOrder[i] > doomedOrder[last])) last = i;
    }
    if (last < 0) return;
    doomedInUse[last] = false;
    RemoveEntryQuietly(doomed[last]);
  }
}

void SetBreakCheck(BreakCheck check) { breakCheck = check; }

void CheckBreak() {
  if (breakCheck != nullptr) breakCheck();
}
