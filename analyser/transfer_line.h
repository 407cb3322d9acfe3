// The transfer log's line, as both tally passes read it. A line is used only
// when it has more than 30 characters; it is upper-cased before any field is
// taken:
//   columns 1-6 date, 8-11 time, 13 transfer type ("D" download, "U" upload),
//   17-28 file name (always 12 columns, blanks included),
//   30 to the end the user name, cut to 25 characters.
#ifndef KW_ANALYSER_TRANSFER_LINE_H_
#define KW_ANALYSER_TRANSFER_LINE_H_

#include <cstdint>

#include "analyser/tally_records.h"
#include "platform/short_string.h"

constexpr int kShortestTransferLine = 31;
constexpr uint8_t kDownloadKind = 'D';
constexpr uint8_t kUploadKind = 'U';

struct TransferLine {
  ShortString<6> date;
  ShortString<4> time;
  uint8_t kind = 0;
  ShortString<kFileNameMax> fileName;
  ShortString<kUserNameMax> userName;
};

// Fills the fields from the line as read; false for a line of 30 characters
// or fewer, which the passes ignore.
bool ParseTransferLine(const ShortString<255>& text, TransferLine* line);

// The sysop's own lines count in no tally: the cut name is exactly SYSOP.
bool IsSysop(const ShortString<kUserNameMax>& userName);

#endif  // KW_ANALYSER_TRANSFER_LINE_H_
