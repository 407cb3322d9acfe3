// The delivered programs' fault seam: no operation is ever made to fail, and
// nothing is counted or read from the environment.
#include "platform/fault_injection.h"

bool FaultOnPath(FaultKind, const std::string&) { return false; }
bool FaultOnFile(FaultKind, long) { return false; }
void FaultNoteBytes(size_t) {}
void FaultNoteOpened(long, const std::string&) {}
void FaultNoteClosed(long) {}
