// PhaseStatus: the one success flag of a phase, the message the run ends
// with when the phase fails, and the cause of its first failure (the file
// and the system's reason, common/failure_cause.h). Every file operation reports its result, marked
// [[nodiscard]]; the phase passes each result to Check at once, and a failure
// clears the flag for good. Loops stop at their next test of ok(); the phase
// still closes its files and then returns its status, and only the run
// decides to end the program.
#ifndef KW_COMMON_PHASE_STATUS_H_
#define KW_COMMON_PHASE_STATUS_H_

#include "common/failure_cause.h"

class [[nodiscard]] PhaseStatus {
 public:
  // A flag of a step of its own, without a message.
  PhaseStatus() = default;
  // The flag of a phase that ends the run with this message when it fails.
  explicit PhaseStatus(const char* failureMessage) : message_(failureMessage) {}

  // Takes an operation's result: a failure clears the flag. Returns the
  // result, so a caller can also act on this one operation.
  bool Check(bool succeeded) {
    if (!succeeded && ok_) {
      ok_ = false;
      cause_ = LastFailure();
    }
    return succeeded;
  }
  bool ok() const { return ok_; }
  const char* message() const { return message_; }
  const FailureCause& cause() const { return cause_; }

 private:
  const char* message_ = "";
  bool ok_ = true;
  FailureCause cause_;
};

// Marks a result that is deliberately not acted on, so that a reader sees it
// was meant; the reason stands in a comment beside it.
inline void IgnoreResult(bool) {}

#endif  // KW_COMMON_PHASE_STATUS_H_
