// Why the file operation that failed last did: the file it was about and
// the system's reason ("KW_UP.TMP", "Permission denied"). Each public file
// operation forgets the cause as it starts and notes one as it fails, so the
// cause a phase takes with its first failure is that operation's; the run
// tells it on standard error, the way Unix programs tell theirs.
#ifndef KW_COMMON_FAILURE_CAUSE_H_
#define KW_COMMON_FAILURE_CAUSE_H_

#include <string>
#include <string_view>

struct FailureCause {
  std::string file;    // empty when the failure was about no one file
  std::string reason;  // empty when none was noted
};

void ForgetFailure();
void NoteFailure(std::string_view file, std::string reason);
// Memory the system refused, whichever file the work was for.
void NoteNoMemory();
const FailureCause& LastFailure();

// The cause of the first failure of a function that makes several
// operations and reports them as one result, kept through the operations
// after it (each of which forgets the cause as it starts).
class FirstFailure {
 public:
  // Just after an operation that failed.
  void Keep() {
    if (kept_) return;
    cause_ = LastFailure();
    kept_ = true;
  }
  bool failed() const { return kept_; }
  // The function's result: true when nothing failed; otherwise false, with
  // the first failure's cause noted again.
  bool Result() const {
    if (kept_) NoteFailure(cause_.file, cause_.reason);
    return !kept_;
  }

 private:
  FailureCause cause_;
  bool kept_ = false;
};

// "FILE: reason", "reason", or empty when none was noted.
std::string CauseText(const FailureCause& cause);

#endif  // KW_COMMON_FAILURE_CAUSE_H_
