// Text files as DOS programs see them. A line read ends at CR (an LF right
// after it is skipped) or at a lone LF; a line of more than 255 characters
// keeps its first 255 and the rest of it is skipped; the text ends at the
// physical end of the file or at a Ctrl-Z (26), whichever comes first. Lines
// are written with CR LF. Reads and writes go through a large buffer, so a
// scan costs no system call per line.
#ifndef KW_PLATFORM_TEXT_FILE_H_
#define KW_PLATFORM_TEXT_FILE_H_

#include <string_view>
#include <vector>

#include "platform/dos_file.h"
#include "platform/short_string.h"

class TextReader {
 public:
  // Opens an existing file for reading (links and FIFOs as DosFile says).
  [[nodiscard]] bool Open(std::string_view dosName, DosFile::Links links = DosFile::Links::kFollow,
                          DosFile::Wait wait = DosFile::Wait::kForWriter);
  // Reads the next line. At the end of the text it gives an empty line and
  // reports success, as DOS does. A failed read gives what was read of the
  // line and reports failure.
  [[nodiscard]] bool ReadLine(ShortString<255>* line);
  // The same line without a copy: a view that stays valid until the next
  // call on the reader. A line that lies whole in the buffer is viewed there;
  // one that the end of the buffer cuts is put together in the reader.
  [[nodiscard]] bool ReadLineView(std::string_view* line);
  // True at the end of the text (physical end or Ctrl-Z). A failed read of
  // the file counts as the end.
  bool AtEnd();
  // Closes; fails also when a read of the file failed before, so that a read
  // failure that ended the text through AtEnd is not lost.
  [[nodiscard]] bool Close();
  bool is_open() const { return file_.is_open(); }

 private:
  bool Fill();  // refills the buffer; false on a read failure
  bool HaveByte();  // fills when the buffer is used up; false at the end or on a failure
  bool SkipPendingLf();
  void PassLineEnd(const char* stop);
  void Reset();

  DosFile file_;
  std::vector<char> buffer_;
  size_t start_ = 0;
  size_t end_ = 0;
  bool physicalEnd_ = false;
  bool ctrlZ_ = false;
  bool failed_ = false;
  bool pendingLf_ = false;  // the last line ended at a CR; an LF next belongs to it
  ShortString<255> joined_;  // ReadLineView's line when the buffer's end cuts it
};

class TextWriter {
 public:
  // Creates the file, or empties an existing one (see DosFile::Create).
  [[nodiscard]] bool Create(std::string_view dosName);
  // Creates the new version of dosName under newName (see
  // DosFile::CreateReplacement).
  [[nodiscard]] bool CreateReplacement(std::string_view dosName, std::string_view newName);
  // Writes the text and CR LF. A write failure may be reported by a later
  // write or by Close, since the bytes are buffered.
  [[nodiscard]] bool WriteLine(std::string_view text = {});
  [[nodiscard]] bool Write(std::string_view text);
  [[nodiscard]] bool Close();  // flushes and closes
  // Flushes and gives the handle to the caller, open.
  [[nodiscard]] bool CloseKeeping(DosFile* kept);
  bool is_open() const { return file_.is_open(); }

 private:
  [[nodiscard]] bool Flush();
  void Begin();

  DosFile file_;
  std::vector<char> buffer_;
  bool failed_ = false;
};

#endif  // KW_PLATFORM_TEXT_FILE_H_
