// Ending the program with an exit code. Layers that change the terminal
// register a restore routine, which runs on every way out.
#ifndef KW_PLATFORM_PROGRAM_EXIT_H_
#define KW_PLATFORM_PROGRAM_EXIT_H_

using ExitHook = void (*)();

// Registers a routine to run before the program ends (at most a few).
void AddExitHook(ExitHook hook);
// Runs the exit hooks, in reverse order of registration, once.
void RunExitHooks();
// Runs the exit hooks and ends the program with the code.
[[noreturn]] void ExitProgram(int code);

#endif  // KW_PLATFORM_PROGRAM_EXIT_H_
