// AnalysisState: the analyser's run-wide record of the two log names, the
// first caller-log stamp and the run's counters. It lives in static storage,
// zeroed when the program starts, and every phase reaches it.
#ifndef KW_ANALYSER_ANALYSIS_STATE_H_
#define KW_ANALYSER_ANALYSIS_STATE_H_

#include <cstdint>

#include "platform/short_string.h"

struct AnalysisRecord {
  ShortString<255> transferLogName;  // upper-cased
  ShortString<255> callerLogName;    // upper-cased; empty: no caller log is read
  ShortString<11> firstCallStamp;    // columns 3-13 of the caller log's first line
  int32_t calls = 0;
  int32_t newUsers = 0;
  int32_t downloads = 0;
  int32_t uploads = 0;
};

extern AnalysisRecord AnalysisState;

// Empties callerLogName and firstCallStamp and zeroes the four counters;
// transferLogName is left alone, since ResolveLogNames always sets it.
void ResetAnalysisState();

// Counters are 32-bit signed and wrap as 32-bit numbers do.
inline void CountOne(int32_t* counter) {
  *counter = static_cast<int32_t>(static_cast<uint32_t>(*counter) + 1u);
}

#endif  // KW_ANALYSER_ANALYSIS_STATE_H_
