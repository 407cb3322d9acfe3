// DosFile: one open file, as DOS handles give it. Every operation reports
// success as its result; none throws and none ends the program. Text files and
// record files are built on it, so it is the one place where the programs
// touch the disk.
#ifndef KW_PLATFORM_DOS_FILE_H_
#define KW_PLATFORM_DOS_FILE_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/file_time.h"

class DosFile {
 public:
  // kReadNoWait is for reading a file that may be a FIFO or a device: the
  // open never waits (a FIFO without a writer opens at once) and neither do
  // reads (one that finds nothing yet fails; with no writer left it is the
  // end of the file).
  enum class Access { kRead, kReadWrite, kReadNoWait };

  DosFile() = default;
  ~DosFile();  // closes without reporting; callers close explicitly to learn the result
  DosFile(const DosFile&) = delete;
  DosFile& operator=(const DosFile&) = delete;
  DosFile(DosFile&& other) noexcept;
  DosFile& operator=(DosFile&& other) noexcept;

  // Opens an existing file (names resolve as in file_names.h). Fails for a
  // missing name or a directory; with kReadWrite also for a read-only file.
  bool OpenExisting(std::string_view dos_name, Access access);
  // Creates the file, or empties an existing one, open for reading and
  // writing. The new file takes the name as given (upper case) and replaces
  // an entry that matches it without case. Fails for a directory and for a
  // read-only file.
  bool Create(std::string_view dos_name);

  // Creates a private scratch file in the system's temporary folder ($TMPDIR,
  // else /tmp) that has no name on disk, open for reading and writing; it is
  // gone when its last handle closes, however the program ends.
  bool CreateTemporary();
  // Opens another handle on this open file, for reading it from its start
  // once more; the two keep their own positions.
  bool Reopen(DosFile* other) const;

  bool is_open() const { return fd_ >= 0; }

  // Reads up to size bytes at the current position; *got is 0 at the end.
  bool Read(void* data, size_t size, size_t* got);
  // Writes all the bytes at the current position.
  bool Write(const void* data, size_t size);
  bool Seek(int64_t offset);
  bool Size(int64_t* size);
  bool Position(int64_t* offset);
  bool ModificationTime(FileTime* time);
  bool Close();

 private:
  int fd_ = -1;
};

#endif  // KW_PLATFORM_DOS_FILE_H_
