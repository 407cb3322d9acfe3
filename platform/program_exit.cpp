// Ending the program: the registered restore routines run once, on every way out.
#include "platform/program_exit.h"

#include <cstdlib>

namespace {

constexpr int kMaxHooks = 8;
ExitHook hooks[kMaxHooks];
int hook_count = 0;
bool hooks_ran = false;

}  // namespace

void AddExitHook(ExitHook hook) {
  if (hook_count < kMaxHooks) hooks[hook_count++] = hook;
}

void RunExitHooks() {
  if (hooks_ran) return;
  hooks_ran = true;
  for (int i = hook_count - 1; i >= 0; --i) hooks[i]();
}

void ExitProgram(int code) {
  RunExitHooks();
  std::exit(code);
}
