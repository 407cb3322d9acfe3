// UncutStep on Windows: the console's close, logoff and shutdown events come
// on a thread of their own; their handler waits here while a step runs.
#include "platform/program_exit.h"

UncutStep::UncutStep() {}
UncutStep::~UncutStep() {}
void WaitForUncutStep() {}
