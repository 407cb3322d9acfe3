// DosFile: one open file, as DOS handles give it. Every operation reports
// success as its result; none throws and none ends the program. The text
// files and the scratch files' records are read and written through it, so
// it is the one place where the programs touch the contents of a file.
//
// A board directory may hold names that other accounts planted, so the file
// services never write through a symbolic link, read a link that another
// account made only where the caller allows it, never wait for a FIFO where
// the caller cannot afford it, and let every wait end on Ctrl-Break.
#ifndef KW_PLATFORM_DOS_FILE_H_
#define KW_PLATFORM_DOS_FILE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/file_time.h"

// Which file an open file or a name is: its device and its number there.
struct FileId {
  uint64_t device = 0;
  uint64_t index = 0;
  friend bool operator==(const FileId&, const FileId&) = default;
};

// A regular file's bytes mapped into memory for reading
// (DosFile::MapForReading).
struct FileMapping {
  const char* data = nullptr;  // the file's first byte
  size_t size = 0;             // the file's size when it was mapped
  size_t released = 0;         // the bytes before this were given back
  long slot = -1;              // the system's record of the mapping
};

class DosFile {
 public:
  enum class Access { kRead, kReadWrite };
  // How an open for reading meets a name that another account may have made:
  // a symbolic link, a FIFO or a device, a name beside another in a
  // different letter case.
  enum class Links {
    kFollow,     // the file the link names, as DOS would see it
    kOwnersOnly,  // a log: only a link made by this user or by the owner of
                  // the directory that holds it (any other counts as
                  // missing), read from the directory that holds it, and
                  // only to a file that each such link's owner could read.
                  // Where accounts other than a directory's owner may add
                  // names, their FIFOs, sockets and devices there are no
                  // logs, and of names that differ only in letter case this
                  // user's or the owner's comes first; where every account
                  // may, only this user's and the owner's entries are logs
    kOwnersOnlyNoDevices  // a report: the links of kOwnersOnly, and only a
                          // regular file or a FIFO, a device counting as
                          // missing without ever being opened
  };
  // How an open for reading, and its reads, meet a FIFO or a device.
  enum class Wait {
    kForWriter,  // waits for a writer and for its bytes, until Ctrl-Break
    kNever       // never waits: a FIFO without a writer opens at once and is
                 // empty, and a read that finds nothing yet fails
  };

  DosFile() = default;
  ~DosFile();  // closes without reporting; callers close explicitly to learn the result
  DosFile(const DosFile&) = delete;
  DosFile& operator=(const DosFile&) = delete;
  DosFile(DosFile&& other) noexcept;
  DosFile& operator=(DosFile&& other) noexcept;

  // Opens an existing file (names resolve as in file_names.h). Fails for a
  // missing name or a directory; with kReadWrite also for a read-only file.
  [[nodiscard]] bool OpenExisting(std::string_view dosName, Access access, Links links = Links::kFollow,
                                  Wait wait = Wait::kForWriter);
  // Creates the file, or empties an existing one, open for reading and
  // writing. The new file takes the name as given (upper case) and replaces
  // an entry that matches it without case. Fails for a directory and for a
  // read-only file. Only this user's regular file with no other name is
  // emptied in place; a symbolic link, FIFO or device under the name, a
  // file of another account and one with another name (a hard link) is
  // removed and a new file made in its place, so that nothing outside the
  // board is ever written.
  [[nodiscard]] bool Create(std::string_view dosName);
  // Creates the new version of the file dosName under newName, beside it,
  // with the mode bits (and, where this run may set them, the owner and
  // group) of the file it is to replace. Fails where Create of dosName
  // would fail; whatever stands under newName is removed first.
  [[nodiscard]] bool CreateReplacement(std::string_view dosName, std::string_view newName);
  // Puts this file, created by CreateReplacement under newName, in the place
  // of dosName: fails unless newName still names this very file.
  [[nodiscard]] bool ReplaceOriginal(std::string_view newName, std::string_view dosName);

  bool is_open() const { return handle_ >= 0; }

  // Reads up to size bytes at the current position; *got is 0 at the end.
  [[nodiscard]] bool Read(void* data, size_t size, size_t* got);

  // Maps a regular file, as far as it goes now, for reading from its first
  // byte, with at least padding bytes readable before and after it (what
  // stands there is unspecified), and puts the file's position behind the
  // bytes mapped, so that Read goes on with what is written later. False,
  // and nothing changed, for a file of any other kind or of no bytes, and
  // where the system maps none (Windows): the file is then read with Read.
  [[nodiscard]] bool MapForReading(size_t padding, FileMapping* mapping);
  // Takes the mapping's bytes [from, from + size) as Read would give them:
  // asks the fault seam as a read does, and fails once the file was cut
  // below the bytes mapped (what the cut took reads as zeros then, and
  // never ends the program). The bytes well before from may be given back
  // to the system: mapped pages count as the program's memory.
  [[nodiscard]] bool TakeMapped(FileMapping* mapping, size_t from, size_t size);
  // After the last of the mapping's bytes: false when the file was cut
  // below them. Unmaps them either way.
  [[nodiscard]] bool FinishMapped(FileMapping* mapping);
  static void Unmap(FileMapping* mapping);
  // Writes all the bytes at the current position.
  [[nodiscard]] bool Write(const void* data, size_t size);
  [[nodiscard]] bool Seek(int64_t offset);
  [[nodiscard]] bool ModificationTime(FileTime* time);
  [[nodiscard]] bool Identity(FileId* id);
  // Whether this is a regular file of one name whose owner is this user,
  // root or the owner of the current directory (the board's): an account
  // whose word the programs take.
  [[nodiscard]] bool OwnedByBoardAccount();
  // Makes what was written durable on the disk.
  [[nodiscard]] bool Sync();
  [[nodiscard]] bool Close();

 private:
  long handle_ = -1;  // the system's descriptor or handle
  std::string name_;  // as it was opened or made, for the cause of a failure
  bool mayWait_ = false;  // a pipe, FIFO or device: a read may wait for a writer
};

#endif  // KW_PLATFORM_DOS_FILE_H_
