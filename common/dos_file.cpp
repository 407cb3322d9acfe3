// The half of DosFile that is the same on every system: owning the handle,
// handing it on, and closing it through the fault seam.
#include "platform/dos_file.h"

#include <utility>

#include "common/failure_cause.h"
#include "platform/fault_injection.h"
#include "platform/file_names.h"
#include "platform/host_handle.h"

DosFile::~DosFile() {
  if (handle_ >= 0) static_cast<void>(CloseHostHandle(handle_));  // unreported: callers close to learn the result
}

DosFile::DosFile(DosFile&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)),
      name_(std::move(other.name_)),
      mayWait_(std::exchange(other.mayWait_, false)) {}

DosFile& DosFile::operator=(DosFile&& other) noexcept {
  if (this != &other) {
    if (handle_ >= 0) static_cast<void>(CloseHostHandle(handle_));
    handle_ = std::exchange(other.handle_, -1);
    name_ = std::move(other.name_);
    mayWait_ = std::exchange(other.mayWait_, false);
  }
  return *this;
}

// A close made to fail still gives the handle back, as a failing close does.
bool DosFile::Close() {
  ForgetFailure();
  if (handle_ < 0) return false;
  long handle = std::exchange(handle_, -1);
  if (FaultOnFile(FaultKind::kClose, handle)) {
    static_cast<void>(CloseHostHandle(handle));
    NoteFailure(name_, "Input/output error");
    return false;
  }
  if (CloseHostHandle(handle)) return true;
  NoteFailure(name_, LastFailureReason());
  return false;
}
