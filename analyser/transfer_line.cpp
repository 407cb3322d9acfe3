// Taking the fields of a transfer-log line into their places in a record.
// A line of more than 30 characters always holds the date, time, type and
// file name whole; the user name is what stands from column 30 on, at most
// 25 characters of it, and whatever the line holds beyond that is never
// looked at.
#include "analyser/transfer_line.h"

#include <algorithm>
#include <cstring>

#include "analyser/line_columns.h"
#include "analyser/name_bytes.h"

namespace {

// Columns [column, column + Max) of a line long enough to hold them all.
template <int Max>
void StoreWhole(std::string_view text, int column, uint8_t* field) {
  field[0] = static_cast<uint8_t>(Max);
  std::memcpy(field + 1, text.data() + column - 1, Max);
}

// At most Max characters from the column on, and zeros behind them.
template <int Max>
void StoreCut(std::string_view text, int column, uint8_t* field) {
  std::string_view taken = Columns(text, column, Max);
  field[0] = static_cast<uint8_t>(taken.size());
  std::memset(field + 1, 0, Max);
  CopyNameBytes(reinterpret_cast<char*>(field + 1), taken.data(), taken.size());
}

}  // namespace

uint8_t TransferKind(std::string_view text) { return kUpperCaseTable[ColumnChar(text, 13)]; }

bool TakeTransferFields(std::string_view text, TransferFields* fields) {
  if (text.size() < kShortestTransferLine) return false;
  uint8_t* head = fields->head.data();
  StoreWhole<6>(text, 1, head + kDateOffset);
  StoreWhole<4>(text, 8, head + kTimeOffset);
  head[kKindOffset] = ColumnChar(text, 13);
  StoreWhole<kFileNameMax>(text, 17, head + kFileNameOffset);
  StoreCut<kUserNameMax>(text, 30, head + kUserNameOffset);
  return true;
}

// The length bytes are upper-cased with the characters: no length is a letter.
static_assert([] {
  for (int length = 0; length <= kUserNameMax; ++length) {
    if (kUpperCaseTable[static_cast<size_t>(length)] != length) return false;
  }
  return true;
}());

void UpperCaseHead(RecordBytes* record) {
  char* head = reinterpret_cast<char*>(record->data());
  UpperCaseBytes(head, kSharedHeadSize, head);
}

UpperCasedName::UpperCasedName(std::string_view asWritten)
    : size_(std::min<size_t>(asWritten.size(), kUserNameMax)) {
  UpperCaseBytes(asWritten.data(), size_, chars_);
}

bool ParseTransferLine(const ShortString<255>& text, TransferLine* line) {
  TransferFields fields;
  if (!TakeTransferFields(text.view(), &fields)) return false;
  UpperCaseHead(&fields.head);
  LoadSharedHead(fields.head.data(), line);
  return true;
}

bool IsSysop(std::string_view userName) { return userName == "SYSOP"; }

// Only a name of five characters can be the sysop's.
bool IsSysopAsWritten(std::string_view userName) {
  return userName.size() == 5 && IsSysop(UpperCasedName(userName).view());
}
