// One run at a time in a board directory. Two runs at once (a nightly event
// while the sysop runs it by hand) would share the scratch files by name and
// spoil each other's tallies, so a run holds an exclusive lock on the current
// directory itself from its first phase until it ends, and a second run
// waits for it there. No lock file is made, and the system drops the lock
// however the run ends.
#ifndef KW_ANALYSER_BOARD_LOCK_H_
#define KW_ANALYSER_BOARD_LOCK_H_

// Waits until this run holds the board directory; false when the lock
// cannot be had at all (the directory cannot be opened or locked).
bool LockBoardDirectory();

#endif  // KW_ANALYSER_BOARD_LOCK_H_
