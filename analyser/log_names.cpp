// ResolveLogNames: which transfer log and which caller log this run reads.
// With two arguments the caller log is tested first; with three or more
// only the first is used and no caller log is read at all.
#include "analyser/driver.h"
#include "analyser/fatal_error.h"
#include "analyser/support_routines.h"
#include "platform/command_line.h"
#include "platform/file_names.h"

namespace {

constexpr char kDefaultTransferLog[] = "FILES.LOG";
constexpr char kDefaultCallerLog[] = "ACTIVITY.LOG";

ShortString<255> ArgumentText(int n) { return std::string_view(Argument(n)); }

void RequireFile(const ShortString<255>& name) {
  if (!NameExists(name.view())) FatalError("File " + name + " not found !");
}

}  // namespace

void ResolveLogNames(AnalysisRecord& state) {
  int n = ArgumentCount();
  if (n > 0) {
    state.transferLogName = ArgumentText(1);
    if (n == 2) {
      state.callerLogName = UpperCase(ArgumentText(2));
      RequireFile(state.callerLogName);
    }
  } else {
    state.transferLogName = kDefaultTransferLog;
  }
  state.transferLogName = UpperCase(state.transferLogName);
  RequireFile(state.transferLogName);
  if (n < 2 && NameExists(kDefaultCallerLog)) state.callerLogName = kDefaultCallerLog;
}
