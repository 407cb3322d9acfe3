// Ending the program: an exit code, the restore routines that run on every
// way out, the files a run must not leave behind, and the Ctrl-Break check
// that a long wait inside the platform makes.
#ifndef KW_COMMON_PROGRAM_EXIT_H_
#define KW_COMMON_PROGRAM_EXIT_H_

using ExitHook = void (*)();

// Registers a routine to run before the program ends (at most a few).
void AddExitHook(ExitHook hook);
// Runs the exit hooks, in reverse order of registration, once.
void RunExitHooks();
// Runs the exit hooks and ends the program with the code.
[[noreturn]] void ExitProgram(int code);

// A file the run made that must go however the run ends short of SIGKILL:
// removed by RemoveDoomedFiles, which the exit hooks and the fatal-signal
// handlers call. The path is copied (at most 255 bytes, at most 8 files) so
// that a signal handler can use it; KeepFile takes one off the list once it
// has found its final place.
void RemoveOnAbnormalEnd(const char* path);
void KeepFile(const char* path);
// Removes the listed files, the last listed first; async-signal-safe.
void RemoveDoomedFiles();

// Ctrl-Break during a wait that the platform makes (opening a FIFO, reading
// a pipe, waiting for the board's lock): the console registers the routine
// that ends the program when a break is pending, and the platform calls it
// whenever a wait was interrupted.
using BreakCheck = void (*)();
void SetBreakCheck(BreakCheck check);
void CheckBreak();

#endif  // KW_COMMON_PROGRAM_EXIT_H_
