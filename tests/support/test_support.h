// Helpers for the tests: temporary board directories, files, and running the
// built programs as a user would, with their output captured.
#ifndef KW_TESTS_SUPPORT_TEST_SUPPORT_H_
#define KW_TESTS_SUPPORT_TEST_SUPPORT_H_

#include <functional>
#include <string>
#include <vector>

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

struct RunResult {
  int exitCode = -1;   // -1 when the program did not end normally
  int signal = 0;       // the signal that ended it, if one did
  std::string output;   // standard output
  std::string errors;   // standard error
};

// Runs the program with the arguments in the directory, standard input from
// the given bytes (closed after them), standard output and error captured.
RunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::string& directory, const std::string& input = "");

// Runs the function in a forked child, its standard error captured in
// output; the child ends with exit code 0 when the function returns.
RunResult RunInChild(const std::function<void()>& body);

// Runs the function in a forked child whose files may not grow past the
// limit (SIGXFSZ ignored, so a write past it fails); the child's exit code
// is the function's result: 0 for true.
RunResult RunWithFileSizeLimit(long long limitBytes, const std::function<bool()>& body);

// Sets a file's modification time to the given wall time read as UTC (the
// tests run the programs with TZ set so that they read it back the same).
bool SetModificationTime(const std::string& path, int year, int month, int day, int hour, int minute,
                         int second);

// Makes a file read-only the DOS way (owner write bit clear) or writable again.
void SetReadOnly(const std::string& path, bool readOnly);

// Converts "\n"-separated lines to CR LF text.
std::string Crlf(const std::string& lfText);

// Writes the sample board's two logs (examples/bbs) into the directory.
void CopySampleBoard(const TempDir& board);

#endif  // KW_TESTS_SUPPORT_TEST_SUPPORT_H_
