// PhaseStatus: the one success flag of a phase. Every file operation reports
// its result, marked [[nodiscard]]; the phase passes each result to Check at
// once, and a failure clears the flag for good. Loops stop at their next test
// of ok(); the phase still closes its files and then acts on the flag.
#ifndef KW_PLATFORM_PHASE_STATUS_H_
#define KW_PLATFORM_PHASE_STATUS_H_

class PhaseStatus {
 public:
  // Takes an operation's result: a failure clears the flag. Returns the
  // result, so a caller can also act on this one operation.
  bool Check(bool succeeded) {
    if (!succeeded) ok_ = false;
    return succeeded;
  }
  void Fail() { ok_ = false; }
  bool ok() const { return ok_; }

 private:
  bool ok_ = true;
};

// Marks a result that is deliberately not acted on, so that a reader sees it
// was meant; the reason stands in a comment beside it.
inline void IgnoreResult(bool) {}

#endif  // KW_PLATFORM_PHASE_STATUS_H_
