// The transfer log's line, as both tally passes read it. A line is used only
// when it has more than 30 characters; it is upper-cased before any field is
// taken:
//   columns 1-6 date, 8-11 time, 13 transfer type ("D" download, "U" upload),
//   17-28 file name (always 12 columns, blanks included),
//   30 to the end the user name, cut to 25 characters.
#ifndef KW_ANALYSER_TRANSFER_LINE_H_
#define KW_ANALYSER_TRANSFER_LINE_H_

#include <cstdint>
#include <string_view>

#include "analyser/tally_records.h"
#include "analyser/upper_case.h"
#include "platform/record_file.h"
#include "platform/short_string.h"

constexpr int kShortestTransferLine = 31;
constexpr uint8_t kDownloadKind = 'D';
constexpr uint8_t kUploadKind = 'U';

// The line's fields as written, in their places in a record's first 52
// bytes: each text field as its length byte and characters with zeros
// behind. The counters' bytes stay zero. Nothing is upper-cased here but the
// kind that kind() gives: a pass upper-cases the key it finds a record by
// (UpperCasedName) and each record's other fields only once, when the log
// has been read (UpperCaseHead). Upper-casing is the same byte by byte
// whenever it is done, so the records end as if every line had been
// upper-cased whole.
struct TransferFields {
  RecordBytes head{};

  uint8_t kind() const { return kUpperCaseTable[head[kKindOffset]]; }
  std::string_view fileName() const { return Text(kFileNameOffset); }
  std::string_view userName() const { return Text(kUserNameOffset); }

 private:
  std::string_view Text(int offset) const {
    return std::string_view(reinterpret_cast<const char*>(head.data() + offset + 1), head[static_cast<size_t>(offset)]);
  }
};

// Takes the fields of the line as read; false for a line of 30 characters
// or fewer, which the passes ignore.
bool TakeTransferFields(std::string_view text, TransferFields* fields);

// The upper-cased transfer type in column 13, for a pass that wants only one
// type and can skip the other lines before taking their fields.
uint8_t TransferKind(std::string_view text);

// Upper-cases the text fields of a record's first 52 bytes in place. Their
// length bytes and the zeros behind them stay as they are, and so does a
// field already upper-cased.
void UpperCaseHead(RecordBytes* record);

// A file or user name of a line, upper-cased into a buffer of its own: the
// key its tally keeps.
class UpperCasedName {
 public:
  explicit UpperCasedName(std::string_view asWritten);
  std::string_view view() const { return std::string_view(chars_, size_); }

 private:
  char chars_[kUserNameMax];
  size_t size_;
};

// The same fields as texts.
struct TransferLine {
  ShortString<6> date;
  ShortString<4> time;
  uint8_t kind = 0;
  ShortString<kFileNameMax> fileName;
  ShortString<kUserNameMax> userName;
};
bool ParseTransferLine(const ShortString<255>& text, TransferLine* line);

// The sysop's own lines count in no tally: the cut name, upper-cased, is
// exactly SYSOP.
bool IsSysop(std::string_view userName);
bool IsSysopAsWritten(std::string_view userName);
template <int Max>
bool IsSysop(const ShortString<Max>& userName) {
  return IsSysop(userName.view());
}

#endif  // KW_ANALYSER_TRANSFER_LINE_H_
