// One run at a time in a board directory. Two runs at once (a nightly event
// while the sysop runs it by hand) would share the scratch files and the
// reports by name and spoil each other's work, so a run holds the board's
// lock from its first phase until it ends, and a second run waits for it.
//
// Every account that may write the board takes the same lock, and only such
// an account can make a run wait: the lock is held on a file in the board
// (never reached through a link) that exactly the classes of users who may
// write the directory may open. The file is removed when the run ends,
// however it ends short of SIGKILL; one left by SIGKILL is harmless and
// reused by the next run. The system drops the lock itself when a run dies.
// A run never fails because another holds the lock: it waits.
#ifndef KW_PLATFORM_BOARD_LOCK_H_
#define KW_PLATFORM_BOARD_LOCK_H_

// Waits until this run holds the lock of the board in the current directory.
// onLongWait runs once when the wait has lasted a few seconds. Ctrl-Break
// ends the wait. False when the lock cannot be had at all.
[[nodiscard]] bool LockBoard(void (*onLongWait)());

#endif  // KW_PLATFORM_BOARD_LOCK_H_
