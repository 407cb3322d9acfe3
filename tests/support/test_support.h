// Helpers for the tests: temporary board directories and their files, the
// reports of a board read and written as one value (report_set.h), waits
// for a condition, the accounts of a shared board, and (child_process.h) the
// launcher that runs the built programs as a user would, with their output
// captured.
#ifndef KW_TESTS_SUPPORT_TEST_SUPPORT_H_
#define KW_TESTS_SUPPORT_TEST_SUPPORT_H_

#include <pwd.h>
#include <sys/types.h>

#include <functional>
#include <string>

#include "tests/support/child_process.h"
#include "tests/support/report_set.h"

// A fresh directory under the system's temporary folder, removed with all it
// holds when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);  // empty when missing, "<directory>" for one
bool PathExists(const std::string& path);        // any kind of entry

// A file's bytes, or "<none>" when there is no such file.
std::string Contents(const TempDir& dir, const std::string& name);

// The reports in the directory.
ReportSet ReportsIn(const TempDir& dir);

// Writes the set's reports into the directory, all but a "<none>" one.
void WriteReportSet(const TempDir& dir, const ReportSet& set);

// Writes "the earlier KW_UP10.TXT" and so on as the three reports of a run
// before, and returns them.
ReportSet WriteEarlierReports(const TempDir& dir);

// Sets a file's modification time to the given wall time read as UTC (the
// tests run the programs with TZ set so that they read it back the same).
bool SetModificationTime(const std::string& path, int year, int month, int day, int hour, int minute,
                         int second);

// Makes a file read-only the DOS way (owner write bit clear) or writable again.
void SetReadOnly(const std::string& path, bool readOnly);

// Converts "\n"-separated lines to CR LF text.
std::string Crlf(const std::string& lfText);

// Polls the test about every 10 ms until it holds; false when it does not
// hold within the bound.
bool BecomesTrue(const std::function<bool()>& test, int boundMs = 10000);

// The state of the process as /proc/<pid>/stat gives it (R, S, T for
// stopped, Z for ended and not yet reaped); '?' when there is none.
char ProcessState(pid_t pid);

// The accounts of a shared board: nobody owns it (the BBS software's own
// account), daemon is another account that may add names to it. False
// unless the test runs as root and both accounts exist.
struct Accounts {
  struct passwd owner;
  struct passwd another;
};
bool HaveAccounts(Accounts* accounts);

// Writes the sample board's two logs (examples/bbs) into the directory.
void CopySampleBoard(const TempDir& board);

#endif  // KW_TESTS_SUPPORT_TEST_SUPPORT_H_
