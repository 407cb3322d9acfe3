// The whole of KW_VIEW's run, for its entry and the fault-test entry: the
// usage request, -C DIR, the terminal's check and the menu.
#ifndef KW_VIEWER_RUN_VIEWER_H_
#define KW_VIEWER_RUN_VIEWER_H_

// Whether the screen must be a terminal that can hold the menu. The
// fault-test program is driven through pipes, its screen read as plain
// text, so it skips the check.
enum class ScreenCheck { kTerminal, kNone };

// Never returns: the run ends the program.
[[noreturn]] void RunViewer(int argc, char** argv, ScreenCheck check);

#endif  // KW_VIEWER_RUN_VIEWER_H_
