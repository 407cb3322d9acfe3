// Files of fixed 64-byte records, numbered from 0, as the scratch files are.
// The file's records are held in memory while it is open and written back on
// Close, so scans, searches and sorts cost no system call per record. Every
// operation reports success; a write-back failure is reported by Close.
#ifndef KW_PLATFORM_RECORD_FILE_H_
#define KW_PLATFORM_RECORD_FILE_H_

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/dos_file.h"

constexpr int kRecordSize = 64;
using RecordBytes = std::array<uint8_t, kRecordSize>;

class RecordFile {
 public:
  // Creates the file, or empties an existing one, for reading and writing.
  bool Create(std::string_view dos_name);
  // Opens an existing file for reading and writing (fails for a read-only
  // file). A trailing partial record is not counted.
  bool Open(std::string_view dos_name);

  bool is_open() const { return file_.is_open(); }
  // Number of records.
  bool Size(int32_t* records);
  // Moves to a record number, 0 to Size(); beyond that it fails.
  bool Seek(int32_t record);
  // Current record number.
  bool Position(int32_t* record);
  // True when the position is at or after the last record.
  bool AtEnd();
  // Reads the record at the position and moves on by one; fails at the end.
  bool Read(RecordBytes* record);
  // Writes the record at the position (appending at the end) and moves on.
  bool Write(const RecordBytes& record);
  // Writes changed records back and closes.
  bool Close();

 private:
  void Forget();  // drops the image and the position of a closed file

  DosFile file_;
  std::vector<uint8_t> image_;  // the file's bytes while it is open
  int32_t position_ = 0;
  size_t dirty_from_ = SIZE_MAX;  // lowest byte changed since open
  size_t dirty_to_ = 0;
};

#endif  // KW_PLATFORM_RECORD_FILE_H_
