// Reading the caller log for the top-ten reports.
#include "analyser/caller_log.h"

#include "analyser/analysis_state.h"
#include "analyser/log_copy.h"
#include "analyser/support_routines.h"
#include "platform/text_file.h"

namespace {

constexpr int kShortestCall = 20;
constexpr int kNameColumn = 20;
constexpr int kNewUserColumn = 18;
constexpr int kStampColumn = 3;

// The sysop test looks at the line as read, so only this letter case is the sysop.
bool IsCall(const ShortString<255>& line) {
  return line.Sub(kNameColumn, 5) != "SYSOP" && line.length() >= kShortestCall;
}

// An entry counts every line whose name begins with the entry's name, so BOB
// also counts BOBBY's calls.
void CountEntryCalls(const ShortString<255>& upper, int16_t count, TopTenTable& table) {
  for (int i = 1; i <= count; ++i) {
    UserTally& entry = table.Entry(i);
    if (upper.Sub(kNameColumn, entry.userName.length()) == entry.userName.view()) CountOne(&entry.calls);
  }
}

}  // namespace

void ScanCallerLog(int16_t count, TopTenTable& table) {
  if (AnalysisState.callerLogName.empty()) return;
  AnalysisState.calls = 0;
  AnalysisState.newUsers = 0;
  bool ok = true;
  bool firstLine = true;
  TextReader log;
  if (!OpenLog(&log, AnalysisState.callerLogName)) ok = false;

  while (!log.AtEnd() && ok) {
    ShortString<255> line;
    if (!log.ReadLine(&line)) {
      ok = false;
      continue;
    }
    if (IsCall(line)) CountOne(&AnalysisState.calls);
    if (line.At(kNewUserColumn) == '*') CountOne(&AnalysisState.newUsers);
    ShortString<255> upper = UpperCase(line);
    if (firstLine) {
      AnalysisState.firstCallStamp = upper.Sub(kStampColumn, 11);
      firstLine = false;
    }
    CountEntryCalls(upper, count, table);
  }
  log.Close();  // a failed close changes nothing the scan counted
}
