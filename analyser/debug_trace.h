// debugTrace: whether this build of the analyser writes the trace of its
// top-ten sorts into DEBUG. It is a build-time constant (CMake's
// KW_DEBUG_TRACE, 0 or 1); the delivered program is built with it off.
#ifndef KW_ANALYSER_DEBUG_TRACE_H_
#define KW_ANALYSER_DEBUG_TRACE_H_

#ifndef KW_DEBUG_TRACE
#error "KW_DEBUG_TRACE must be defined to 0 or 1 by the build"
#endif

constexpr bool debugTrace = KW_DEBUG_TRACE != 0;

#endif  // KW_ANALYSER_DEBUG_TRACE_H_
