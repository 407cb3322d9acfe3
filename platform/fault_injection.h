// Failures on purpose, for the tests of how the programs meet a failing disk.
// Only a test build of the platform (KW_FAULT_INJECTION=1) has the seam; in
// the delivered programs every check below is a constant "no fault" and
// nothing reads the environment.
//
// In a test build the environment chooses the fault and asks for a record:
//   KW_FAULT=write:7        the 7th call of that kind of file operation fails
//   KW_FAULT_COUNTS=path    the number of calls of each kind, written at exit
//   KW_FAULT_TRACE=path     one line per call, in the order of the calls:
//                           "<kind> <n> <bytes> <ok|FAILED> <path>", where
//                           n counts the calls of that kind from 1, bytes
//                           is what a read got or a write was given (0 for
//                           the other kinds) and FAILED marks the call that
//                           was made to fail
// The kinds are the DosFile operations (open, create, read, write, seek,
// size, position, close, time) and deleting a file by name (delete).
#ifndef KW_PLATFORM_FAULT_INJECTION_H_
#define KW_PLATFORM_FAULT_INJECTION_H_

#include <cstddef>
#include <string>

#ifndef KW_FAULT_INJECTION
#define KW_FAULT_INJECTION 0
#endif

enum class FaultKind { kOpen, kCreate, kRead, kWrite, kSeek, kSize, kPosition, kClose, kTime, kDelete };

#if KW_FAULT_INJECTION

// Counts one call of the kind on the file and answers whether it is the one
// to fail. Calls on an open file name it by its descriptor, the others by path.
bool FaultOnPath(FaultKind kind, const std::string& path);
bool FaultOnFile(FaultKind kind, int fd);
// Notes a call's byte count for the trace (reads and writes).
void FaultNoteBytes(size_t bytes);
// Keeps the path of each open descriptor, so the trace can name the file.
void FaultNoteOpened(int fd, const std::string& path);
void FaultNoteClosed(int fd);

#else

inline bool FaultOnPath(FaultKind, const std::string&) { return false; }
inline bool FaultOnFile(FaultKind, int) { return false; }
inline void FaultNoteBytes(size_t) {}
inline void FaultNoteOpened(int, const std::string&) {}
inline void FaultNoteClosed(int) {}

#endif

#endif  // KW_PLATFORM_FAULT_INJECTION_H_
