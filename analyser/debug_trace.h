// kDebugTrace: whether this build of the analyser writes the trace of its
// top-ten sorts into DEBUG. It is fixed when the program is linked (CMake's
// KW_DEBUG_TRACE): the delivered program links debug_trace.cpp built with it
// off, the trace tests' program the same file built with it on.
#ifndef KW_ANALYSER_DEBUG_TRACE_H_
#define KW_ANALYSER_DEBUG_TRACE_H_

extern const bool kDebugTrace;

#endif  // KW_ANALYSER_DEBUG_TRACE_H_
