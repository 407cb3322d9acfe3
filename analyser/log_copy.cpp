// Private copies of logs that can be read only once. The copy is a
// temporary file without a name on disk, so nothing is left behind however
// the run ends; it stays open for the run, and each reading opens it afresh,
// at its start.
#include "analyser/log_copy.h"

#include <string>
#include <utility>
#include <vector>

#include "platform/dos_file.h"
#include "platform/file_names.h"

namespace {

constexpr size_t kCopyBuffer = 1 << 16;

struct LogCopy {
  std::string logName;
  DosFile file;  // not open: the copy failed
};

std::vector<LogCopy> copies;  // one per log name, at most two

// A pipe, a FIFO or a device gives its bytes once; a missing name or a
// directory is no log to copy, and opening it fails as usual.
bool NeedsCopy(const ShortString<255>& logName) {
  return NameExists(logName.view()) && !IsRegularFile(logName.view());
}

// The whole log into a private file; the file is closed when any read or
// write fails.
DosFile CopyLog(const ShortString<255>& logName) {
  DosFile copy;
  DosFile source;
  bool ok = copy.CreateTemporary() && source.OpenExisting(logName.view(), DosFile::Access::kRead);
  std::vector<char> buffer(kCopyBuffer);
  while (ok) {
    size_t got = 0;
    if (!source.Read(buffer.data(), buffer.size(), &got)) ok = false;
    if (!ok || got == 0) break;
    if (!copy.Write(buffer.data(), got)) ok = false;
  }
  if (source.is_open() && !source.Close()) ok = false;
  if (!ok && copy.is_open()) copy.Close();
  return copy;
}

const LogCopy* FindCopy(const ShortString<255>& logName) {
  for (const LogCopy& copy : copies) {
    if (copy.logName == logName.view()) return &copy;
  }
  return nullptr;
}

}  // namespace

bool OpenLog(TextReader* reader, const ShortString<255>& logName) {
  const LogCopy* copy = FindCopy(logName);
  if (copy == nullptr) {
    if (!NeedsCopy(logName)) return reader->Open(logName.view());
    copies.push_back({logName.str(), CopyLog(logName)});
    copy = &copies.back();
  }
  DosFile reading;
  if (!copy->file.Reopen(&reading)) return false;
  return reader->Open(std::move(reading));
}
