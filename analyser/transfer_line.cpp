// Taking the fields of a transfer-log line. Each field is upper-cased as it
// is taken, which is the same as upper-casing the whole line first, and
// leaves alone whatever the line holds beyond the user name's 25 columns.
// The fields go straight into their places in a record, so that an upsert
// copies them in one piece.
#include "analyser/transfer_line.h"

#include <cstring>

#include "analyser/line_columns.h"
#include "analyser/upper_case.h"

namespace {

// Columns [column, column + max) of the text (fewer when it ends earlier),
// upper-cased, as a field of max characters: length byte, characters, zeros.
void StoreUpperCased(std::string_view text, int column, int max, uint8_t* field) {
  std::string_view raw = Columns(text, column, max);
  field[0] = static_cast<uint8_t>(raw.size());
  UpperCaseBytes(raw.data(), raw.size(), reinterpret_cast<char*>(field + 1));
  std::memset(field + 1 + raw.size(), 0, static_cast<size_t>(max) - raw.size());
}

}  // namespace

uint8_t TransferKind(std::string_view text) { return kUpperCaseTable[ColumnChar(text, 13)]; }

bool TakeTransferFields(std::string_view text, TransferFields* fields) {
  if (text.size() < kShortestTransferLine) return false;
  uint8_t* head = fields->head.data();
  StoreUpperCased(text, 1, ShortString<6>::kMax, head + kDateOffset);
  StoreUpperCased(text, 8, ShortString<4>::kMax, head + kTimeOffset);
  head[kKindOffset] = TransferKind(text);
  StoreUpperCased(text, 17, kFileNameMax, head + kFileNameOffset);
  StoreUpperCased(text, 30, kUserNameMax, head + kUserNameOffset);
  return true;
}

bool ParseTransferLine(const ShortString<255>& text, TransferLine* line) {
  TransferFields fields;
  if (!TakeTransferFields(text.view(), &fields)) return false;
  LoadSharedHead(fields.head.data(), line);
  return true;
}

bool IsSysop(std::string_view userName) { return userName == "SYSOP"; }
