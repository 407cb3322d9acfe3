// The cause of the last failed file operation, one for the program (the
// programs work on one thread).
#include "common/failure_cause.h"

#include <cerrno>
#include <cstring>

namespace {

FailureCause last;

}  // namespace

void ForgetFailure() {
  last.file.clear();
  last.reason.clear();
}

void NoteFailure(std::string_view file, std::string reason) {
  last.file = std::string(file);
  last.reason = std::move(reason);
}

void NoteNoMemory() { NoteFailure("", std::strerror(ENOMEM)); }

const FailureCause& LastFailure() { return last; }

std::string CauseText(const FailureCause& cause) {
  if (cause.reason.empty()) return {};
  return cause.file.empty() ? cause.reason : cause.file + ": " + cause.reason;
}
