// The system's own handle behind a DosFile: what the portable half of
// DosFile (common/dos_file.cpp) needs of each system, giving the handle
// back. Every close of a file goes through here.
#ifndef KW_PLATFORM_HOST_HANDLE_H_
#define KW_PLATFORM_HOST_HANDLE_H_

// Closes the descriptor or handle (kept in a long); false when the system
// reports a failure, though the handle is gone either way.
[[nodiscard]] bool CloseHostHandle(long handle);

#endif  // KW_PLATFORM_HOST_HANDLE_H_
