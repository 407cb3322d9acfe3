// Opening a directory entry in two steps, for names that other accounts may
// have made: first a handle on the entry itself (O_PATH, never following a
// link), whose kind and owner the caller looks at; then, once the caller has
// accepted it, the open of that very file through the handle. Nothing is
// opened that was not looked at first, so a device under a hostile name is
// refused before it is opened at all (an open alone hangs up a serial line
// or arms a watchdog), and what is opened is what was looked at, whatever
// the name holds by then. POSIX only; the file services and the board's lock
// share it.
#ifndef KW_PLATFORM_OPEN_ENTRY_POSIX_H_
#define KW_PLATFORM_OPEN_ENTRY_POSIX_H_

#include <sys/stat.h>

// A handle on the entry leaf of the directory (AT_FDCWD for the current
// one), what it is in *entry; -1 with errno when there is none.
int OpenEntryHandle(int directory, const char* leaf, struct stat* entry);

// Opens the file that the handle stands for (entry, as OpenEntryHandle gave
// it) with the open flags and O_NONBLOCK, so that the open itself never
// waits: through the process file system (/proc/self/fd); where that is not
// there, by its name once more, without following a link and only when the
// name still holds that very file. -1 with errno otherwise.
int ReopenEntry(int handle, const struct stat& entry, int directory, const char* leaf, int flags);

#endif  // KW_PLATFORM_OPEN_ENTRY_POSIX_H_
