// Taking the fields of a transfer-log line into their places in a record.
// A line of more than 30 characters always holds the date, time, type and
// file name whole; the user name is what stands from column 30 on, at most
// 25 characters of it, and whatever the line holds beyond that is never
// looked at.
#include "analyser/transfer_line.h"

#include <cstring>

#include "analyser/support_routines.h"

namespace {

// Columns [column, column + Max) of a line long enough to hold them all.
template <int Max>
void StoreWhole(std::string_view text, int column, uint8_t* field) {
  field[0] = static_cast<uint8_t>(Max);
  UpperCaseBytes(text.data() + column - 1, Max, reinterpret_cast<char*>(field + 1));
}

// At most Max characters from the column on, and zeros behind them.
template <int Max>
void StoreCut(std::string_view text, int column, uint8_t* field) {
  std::string_view taken = Columns(text, column, Max);
  field[0] = static_cast<uint8_t>(taken.size());
  std::memset(field + 1, 0, Max);
  UpperCaseBytes(taken.data(), taken.size(), reinterpret_cast<char*>(field + 1));
}

}  // namespace

bool TakeTransferFields(std::string_view text, TransferFields* fields) {
  if (text.size() < kShortestTransferLine) return false;
  uint8_t* head = fields->head.data();
  StoreWhole<6>(text, 1, head + kDateOffset);
  StoreWhole<4>(text, 8, head + kTimeOffset);
  head[kKindOffset] = static_cast<uint8_t>(UpperCaseByte(text[12]));
  StoreWhole<kFileNameMax>(text, 17, head + kFileNameOffset);
  StoreCut<kUserNameMax>(text, 30, head + kUserNameOffset);
  return true;
}

bool ParseTransferLine(std::string_view text, TransferLine* line) {
  TransferFields fields;
  if (!TakeTransferFields(text, &fields)) return false;
  LoadSharedHead(fields.head.data(), line);
  return true;
}

bool IsSysop(std::string_view userName) { return userName == "SYSOP"; }
