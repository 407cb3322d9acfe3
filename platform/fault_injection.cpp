// The test build's fault seam: counts the file operations of each kind, makes
// the chosen one fail, and writes the record the tests read. It works on raw
// descriptors of its own, so its record is never one of the counted calls.
#include "platform/fault_injection.h"

#if KW_FAULT_INJECTION

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <string_view>

namespace {

constexpr const char* kKindNames[] = {"open", "create", "read",     "write", "seek",
                                      "size", "position", "close", "time",  "delete"};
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
    ParseFault(std::getenv("KW_FAULT"));
    if (const char* path = std::getenv("KW_FAULT_COUNTS")) counts_path_ = path;
    if (const char* path = std::getenv("KW_FAULT_TRACE")) {
      trace_fd_ = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
    }
  }

  bool Call(FaultKind kind, const std::string& path) {
    FinishPending();
    int k = static_cast<int>(kind);
    long n = ++counts_[k];
    bool fail = k == fail_kind_ && n == fail_at_;
    pending_ = std::string(kKindNames[k]) + " " + std::to_string(n);
    pending_path_ = path;
    pending_failed_ = fail;
    pending_bytes_ = 0;
    return fail;
  }

  std::string PathOf(int fd) const {
    auto it = open_paths_.find(fd);
    return it == open_paths_.end() ? "fd:" + std::to_string(fd) : it->second;
  }

  void NoteBytes(size_t bytes) { pending_bytes_ = bytes; }
  void NoteOpened(int fd, const std::string& path) { open_paths_[fd] = path; }
  void NoteClosed(int fd) { open_paths_.erase(fd); }

  // At exit: the last call's line, then the counts.
  void Finish() {
    FinishPending();
    if (counts_path_.empty()) return;
    std::string text;
    for (int k = 0; k < kKinds; ++k) text += std::string(kKindNames[k]) + " " + std::to_string(counts_[k]) + "\n";
    int fd = open(counts_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return;
    WriteAll(fd, text);
    close(fd);
  }

 private:
  // "write:7" makes the 7th write fail; anything else chooses no fault.
  void ParseFault(const char* text) {
    if (text == nullptr) return;
    std::string_view request(text);
    size_t colon = request.find(':');
    if (colon == std::string_view::npos) return;
    for (int k = 0; k < kKinds; ++k) {
      if (request.substr(0, colon) == kKindNames[k]) fail_kind_ = k;
    }
    fail_at_ = std::atol(std::string(request.substr(colon + 1)).c_str());
  }

  // A read's byte count is known only after the call, so each line is
  // written when the next call comes or the program ends.
  void FinishPending() {
    if (pending_.empty()) return;
    if (trace_fd_ >= 0) {
      WriteAll(trace_fd_, pending_ + " " + std::to_string(pending_bytes_) + " " +
                              (pending_failed_ ? "FAILED" : "ok") + " " + pending_path_ + "\n");
    }
    pending_.clear();
  }

  int fail_kind_ = -1;
  long fail_at_ = 0;
  long counts_[kKinds] = {};
  std::string counts_path_;
  int trace_fd_ = -1;
  std::string pending_;
  std::string pending_path_;
  size_t pending_bytes_ = 0;
  bool pending_failed_ = false;
  std::map<int, std::string> open_paths_;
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

bool FaultOnFile(FaultKind kind, int fd) {
  Seam& seam = TheSeam();
  return seam.Call(kind, seam.PathOf(fd));
}

void FaultNoteBytes(size_t bytes) { TheSeam().NoteBytes(bytes); }
void FaultNoteOpened(int fd, const std::string& path) { TheSeam().NoteOpened(fd, path); }
void FaultNoteClosed(int fd) { TheSeam().NoteClosed(fd); }

#endif  // KW_FAULT_INJECTION
