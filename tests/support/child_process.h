// The tests' one launcher: a program (or a function of the test) run in a
// child process with its standard output and its standard error captured
// apart, started in a directory, with extra environment settings, limits on
// its file size and address space, another user, a mount namespace of its
// own, standard input from a given descriptor, and watched while it runs, so
// that a test can follow two runs at once; how it ended is a RunResult. And
// writer processes that feed logs through pipes and FIFOs.
#ifndef KW_TESTS_SUPPORT_CHILD_PROCESS_H_
#define KW_TESTS_SUPPORT_CHILD_PROCESS_H_

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

// A run of KW_TALLY prints its banner, then its progress from this line on
// (the text as a screen shows it, and the line as a pipe gets it).
inline const std::string kProgressText = "Sorting log-file information ....";
inline const std::string kProgressStart = kProgressText + "\r\n";

// How a child ended and what it wrote.
struct RunResult {
  int exitCode = -1;    // -1 when it did not end normally (or not within the bound)
  int signal = 0;       // the signal that ended it, if one did
  std::string output;   // standard output, all of it
  std::string console;  // standard output from the first progress line on (all of it without one)
  std::string errors;   // standard error
};

// How a child ended by its wait status, with nothing captured.
RunResult ResultOf(int waitStatus);

struct Launch {
  std::string program;
  std::function<void()> body;            // run in place of a program; the child then ends with exit code 0
  std::vector<std::string> args;
  std::string directory;                 // the test's own when empty
  std::vector<std::string> environment;  // "NAME=value", in place of the test's own (for a program)
  long long fileSizeLimit = -1;          // RLIMIT_FSIZE in bytes; the programs ignore SIGXFSZ themselves
  long long addressSpaceLimit = -1;      // RLIMIT_AS in bytes, and then no core file either
  int input = -1;                        // standard input; /dev/null when -1
  std::string outputFile;                // standard output into this file in place of the capture
  uid_t user = 0;                        // run as this user (and its group) when not 0
  bool withoutFdLinks = false;           // in a mount namespace where /dev/fd and /proc/self/fd are empty
                                         // (exit 125 if none can be made)
};

// One child, watched while it runs.
class Child {
 public:
  Child() = default;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child();

  // Returns once the program has been started (its exec done), so that what
  // is measured of the child from then on is the program's.
  bool Start(const Launch& launch);

  pid_t pid() const { return pid_; }

  // What the child has written so far to standard output, and to error.
  const std::string& Output();
  const std::string& Errors();

  // Poll until the output (or standard error) holds the text, for at most the bound.
  bool WaitForOutput(const std::string& text, int boundMs = 10000);
  bool WaitForErrors(const std::string& text, int boundMs = 10000);

  // Polls until the output has grown past the size or the child ended.
  void WaitForGrowth(size_t size, int boundMs);

  bool Running();

  // True when the child is still running after the whole bound.
  bool StaysRunningFor(int boundMs);

  // Waits for the end (killing the child after the bound).
  RunResult Wait(int boundMs = 60000);

 private:
  bool WaitForText(const std::string& (Child::*captured)(), const std::string& text, int boundMs);
  void WaitForData(int ms);
  void Drain();

  pid_t pid_ = -1;
  int outputFd_ = -1;
  int errorFd_ = -1;
  bool ended_ = false;
  std::string output_;
  std::string errors_;
  RunResult result_;
};

RunResult RunProgramWith(const Launch& launch, int boundMs = 60000);

// Runs the program with the arguments in the directory, standard input from
// the given bytes (closed after them; /dev/null when there are none).
RunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::string& directory, const std::string& input = "");

// Runs the function in a forked child; it ends with exit code 0 when the
// function returns, through exit(), so that a sanitizer's checks at the end
// run.
RunResult RunInChild(const std::function<void()>& body);

// Runs the function in a forked child whose files may not grow past the
// limit (SIGXFSZ ignored, so a write past it fails); the child's exit code
// is the function's result: 0 for true.
RunResult RunWithFileSizeLimit(long long limitBytes, const std::function<bool()>& body);

// A process that writes the bytes into a pipe, or into a FIFO once a reader
// opens it.
class Writer {
 public:
  static Writer IntoFifo(const std::string& path, const std::string& bytes);
  static Writer IntoPipe(const std::string& bytes);
  Writer(Writer&& other) noexcept;
  ~Writer();
  // The pipe's reading end, for the run's standard input.
  int ReadFd() const { return readFd_; }

 private:
  Writer(const std::string& fifo, int fd, const std::string& bytes);

  pid_t pid_ = -1;
  int readFd_ = -1;
};

#endif  // KW_TESTS_SUPPORT_CHILD_PROCESS_H_
