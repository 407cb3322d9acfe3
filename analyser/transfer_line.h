// The transfer log's line, as the tallies read it. A line is used only when
// it has more than 30 characters; it is upper-cased before any field is
// taken:
//   columns 1-6 date, 8-11 time, 13 transfer type ("D" download, "U" upload),
//   17-28 file name (always 12 columns, blanks included),
//   30 to the end the user name, cut to 25 characters.
#ifndef KW_ANALYSER_TRANSFER_LINE_H_
#define KW_ANALYSER_TRANSFER_LINE_H_

#include <cstdint>
#include <string_view>

#include "analyser/tally_records.h"
#include "platform/record_file.h"
#include "platform/short_string.h"

constexpr int kShortestTransferLine = 31;
constexpr uint8_t kDownloadKind = 'D';
constexpr uint8_t kUploadKind = 'U';

// The line's fields, upper-cased, in their places in a record's first 52
// bytes (the head both tallies' records share): each text field as its
// length byte and characters with zeros behind. The counters' bytes stay
// zero.
struct TransferFields {
  RecordBytes head{};

  uint8_t kind() const { return head[kKindOffset]; }
  std::string_view fileName() const { return Text(kFileNameOffset); }
  std::string_view userName() const { return Text(kUserNameOffset); }

 private:
  std::string_view Text(int offset) const {
    return std::string_view(reinterpret_cast<const char*>(head.data() + offset + 1), head[static_cast<size_t>(offset)]);
  }
};

// Takes the fields of the line as read; false for a line of 30 characters
// or fewer, which the tallies ignore.
[[nodiscard]] bool TakeTransferFields(std::string_view text, TransferFields* fields);

// The same fields as texts.
struct TransferLine {
  ShortString<6> date;
  ShortString<4> time;
  uint8_t kind = 0;
  ShortString<kFileNameMax> fileName;
  ShortString<kUserNameMax> userName;
};
[[nodiscard]] bool ParseTransferLine(std::string_view text, TransferLine* line);

// The sysop's own lines count in no tally: the cut name, upper-cased, is
// exactly SYSOP.
bool IsSysop(std::string_view userName);

#endif  // KW_ANALYSER_TRANSFER_LINE_H_
