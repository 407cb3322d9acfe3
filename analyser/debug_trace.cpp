// The build's trace setting; see debug_trace.h.
#include "analyser/debug_trace.h"

#ifndef KW_DEBUG_TRACE
#error "KW_DEBUG_TRACE must be defined to 0 or 1 by the build"
#endif

extern const bool kDebugTrace = KW_DEBUG_TRACE != 0;
