// Failures on purpose, for the tests of how the programs meet a failing disk.
// Every platform operation that can fail asks the seam first. The delivered
// programs link no_faults.cpp, where every answer is "no fault" and nothing
// reads the environment; the fault-test programs link fault_injection_posix.cpp
// instead, where the environment chooses the fault and asks for a record:
//   KW_FAULT=write:7        the 7th call of that kind of operation fails
//   KW_FAULT_COUNTS=path    the number of calls of each kind, written at exit
//   KW_FAULT_STALL=rename:2 the 2nd call of that kind first writes
//                           "KW_FAULT: stalled" to standard error and waits
//                           two seconds, so that a test can send a signal
//                           in the middle of the step
//   KW_FAULT_TRACE=path     one line per call, in the order of the calls:
//                           "<kind> <n> <bytes> <ok|FAILED> <path>", where
//                           n counts the calls of that kind from 1, bytes
//                           is what a read got or a write was given (0 for
//                           the other kinds) and FAILED marks the call that
//                           was made to fail
// The kinds are the DosFile operations (open, create, read, write, seek,
// close, time, sync), deleting and renaming a file by name
// (delete, rename) and taking the board's lock (lock).
#ifndef KW_PLATFORM_FAULT_INJECTION_H_
#define KW_PLATFORM_FAULT_INJECTION_H_

#include <cstddef>
#include <string>

enum class FaultKind {
  kOpen, kCreate, kRead, kWrite, kSeek, kClose, kTime, kDelete, kSync, kRename, kLock,
};

// Counts one call of the kind and answers whether it is the one to fail.
// Calls on an open file name it by its handle, the others by path.
bool FaultOnPath(FaultKind kind, const std::string& path);
bool FaultOnFile(FaultKind kind, long handle);
// Notes a call's byte count for the trace (reads and writes).
void FaultNoteBytes(size_t bytes);
// For a sweep inside a test process (the fault-test seam only): from now
// on the nth call of the kind fails (0: none), the calls counted afresh from
// here; and the calls of a kind counted since.
void ArmFault(FaultKind kind, long nth);
long FaultCalls(FaultKind kind);
// Keeps the path of each open handle, so that the trace can name the file.
void FaultNoteOpened(long handle, const std::string& path);
void FaultNoteClosed(long handle);

#endif  // KW_PLATFORM_FAULT_INJECTION_H_
