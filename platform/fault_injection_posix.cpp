// The fault-test programs' seam: counts the platform operations of each kind,
// makes the chosen one fail, and writes the record the tests read. It works on
// raw descriptors of its own, so its record is never one of the counted calls.
#include "platform/fault_injection.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <map>
#include <string_view>

namespace {

constexpr const char* kKindNames[] = {"open",  "create", "read", "write",  "seek", "close",
                                      "time", "delete", "sync", "rename", "lock"};
constexpr int kKinds = sizeof kKindNames / sizeof kKindNames[0];

void WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

class Seam {
 public:
  Seam() {
    ParseFault(std::getenv("KW_FAULT"), &failKind_, &failAt_);
    ParseFault(std::getenv("KW_FAULT_STALL"), &stallKind_, &stallAt_);
    if (const char* path = std::getenv("KW_FAULT_COUNTS")) countsPath_ = path;
    if (const char* path = std::getenv("KW_FAULT_TRACE")) {
      traceFd_ = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
    }
  }

  bool Call(FaultKind kind, const std::string& path) {
    FinishPending();
    int k = static_cast<int>(kind);
    long n = ++counts_[k];
    bool fail = k == failKind_ && n == failAt_;
    if (k == stallKind_ && n == stallAt_) Stall();
    pending_ = std::string(kKindNames[k]) + " " + std::to_string(n);
    pendingPath_ = path;
    pendingFailed_ = fail;
    pendingBytes_ = 0;
    return fail;
  }

  std::string PathOf(long handle) const {
    auto it = openPaths_.find(handle);
    return it == openPaths_.end() ? "fd:" + std::to_string(handle) : it->second;
  }

  void Arm(FaultKind kind, long nth) {
    FinishPending();
    for (long& count : counts_) count = 0;
    failKind_ = nth > 0 ? static_cast<int>(kind) : -1;
    failAt_ = nth;
  }
  long Calls(FaultKind kind) const { return counts_[static_cast<int>(kind)]; }

  void NoteBytes(size_t bytes) { pendingBytes_ = bytes; }
  void NoteOpened(long handle, const std::string& path) { openPaths_[handle] = path; }
  void NoteClosed(long handle) { openPaths_.erase(handle); }

  // At exit: the last call's line, then the counts.
  void Finish() {
    FinishPending();
    if (countsPath_.empty()) return;
    std::string text;
    for (int k = 0; k < kKinds; ++k) text += std::string(kKindNames[k]) + " " + std::to_string(counts_[k]) + "\n";
    int fd = open(countsPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return;
    WriteAll(fd, text);
    close(fd);
  }

 private:
  // "write:7" names the 7th write; anything else names no call.
  static void ParseFault(const char* text, int* kind, long* at) {
    if (text == nullptr) return;
    std::string_view request(text);
    size_t colon = request.find(':');
    if (colon == std::string_view::npos) return;
    for (int k = 0; k < kKinds; ++k) {
      if (request.substr(0, colon) == kKindNames[k]) *kind = k;
    }
    *at = std::atol(std::string(request.substr(colon + 1)).c_str());
  }

  static void Stall() {
    WriteAll(STDERR_FILENO, "KW_FAULT: stalled\n");
    struct timespec wait = {2, 0};
    while (nanosleep(&wait, &wait) != 0) {
    }
  }

  // A read's byte count is known only after the call, so each line is
  // written when the next call comes or the program ends.
  void FinishPending() {
    if (pending_.empty()) return;
    if (traceFd_ >= 0) {
      WriteAll(traceFd_, pending_ + " " + std::to_string(pendingBytes_) + " " +
                              (pendingFailed_ ? "FAILED" : "ok") + " " + pendingPath_ + "\n");
    }
    pending_.clear();
  }

  int failKind_ = -1;
  long failAt_ = 0;
  int stallKind_ = -1;
  long stallAt_ = 0;
  long counts_[kKinds] = {};
  std::string countsPath_;
  int traceFd_ = -1;
  std::string pending_;
  std::string pendingPath_;
  size_t pendingBytes_ = 0;
  bool pendingFailed_ = false;
  std::map<long, std::string> openPaths_;
};

void FinishSeam();

// Never destroyed: the record is written by an exit routine, after which
// nothing may find the seam gone.
Seam& TheSeam() {
  static Seam* seam = [] {
    Seam* made = new Seam;
    std::atexit(FinishSeam);
    return made;
  }();
  return *seam;
}

void FinishSeam() { TheSeam().Finish(); }

}  // namespace

bool FaultOnPath(FaultKind kind, const std::string& path) { return TheSeam().Call(kind, path); }

bool FaultOnFile(FaultKind kind, long handle) {
  Seam& seam = TheSeam();
  return seam.Call(kind, seam.PathOf(handle));
}

void ArmFault(FaultKind kind, long nth) { TheSeam().Arm(kind, nth); }
long FaultCalls(FaultKind kind) { return TheSeam().Calls(kind); }

void FaultNoteBytes(size_t bytes) { TheSeam().NoteBytes(bytes); }
void FaultNoteOpened(long handle, const std::string& path) { TheSeam().NoteOpened(handle, path); }
void FaultNoteClosed(long handle) { TheSeam().NoteClosed(handle); }
