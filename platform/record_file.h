// Files of fixed 64-byte records, numbered from 0, as the scratch files are.
// The file's records are held in memory while it is open, one image that
// every reader of the file shares, and written back on Close, so scans,
// searches and sorts cost no system call per record. Every operation reports
// success; a write-back failure is reported by Close.
#ifndef KW_PLATFORM_RECORD_FILE_H_
#define KW_PLATFORM_RECORD_FILE_H_

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/dos_file.h"

constexpr int kRecordSize = 64;
using RecordBytes = std::array<uint8_t, kRecordSize>;

class RecordFile {
 public:
  // Creates the file, or empties an existing one, for reading and writing.
  [[nodiscard]] bool Create(std::string_view dosName);
  // Opens an existing file by name for reading and writing (fails for a
  // read-only file).
  [[nodiscard]] bool Open(std::string_view dosName);
  // Opens the file behind a handle this run holds, from its first record:
  // a file the run made is reached again only through the handle it made it
  // with, never by its name, which another account may have changed.
  [[nodiscard]] bool Open(DosFile file);

  bool is_open() const { return file_.is_open(); }
  // Number of records; a trailing partial record is not counted.
  [[nodiscard]] bool Size(int32_t* records);
  // Moves to a record number, 0 to Size(); beyond that it fails.
  [[nodiscard]] bool Seek(int32_t record);
  // Current record number.
  [[nodiscard]] bool Position(int32_t* record);
  // True when the position is at or after the last record.
  bool AtEnd() const;
  // Reads the record at the position and moves on by one; fails at the end.
  [[nodiscard]] bool Read(RecordBytes* record);
  // Writes the record at the position (appending at the end) and moves on.
  [[nodiscard]] bool Write(const RecordBytes& record);
  // Every record, to change in place (a sort): all count as changed.
  std::span<RecordBytes> Records();
  // Every record, to read: nothing counts as changed.
  std::span<const RecordBytes> Contents() const { return records_; }

  // Writes changed records back and closes.
  [[nodiscard]] bool Close();
  // Closes without writing back: the changes are not wanted (the file has
  // been deleted).
  [[nodiscard]] bool CloseUnchanged();

 private:
  [[nodiscard]] bool Load();
  [[nodiscard]] bool WriteBack();
  void Reset();  // drops the image and the position of a closed file

  DosFile file_;
  std::vector<RecordBytes> records_;  // the file's records while it is open
  int32_t position_ = 0;
  size_t changedFrom_ = SIZE_MAX;  // the records changed since open
  size_t changedTo_ = 0;
};

#endif  // KW_PLATFORM_RECORD_FILE_H_
