// Taking the fields of a transfer-log line. Each field is upper-cased as it
// is taken, which is the same as upper-casing the whole line first, and
// leaves alone whatever the line holds beyond the user name's 25 columns.
#include "analyser/transfer_line.h"

#include "analyser/upper_case.h"

namespace {

template <int Max>
void TakeUpperCased(const ShortString<255>& text, int column, ShortString<Max>* field) {
  std::string_view raw = text.Sub(column, Max);
  char upper[Max];
  UpperCaseBytes(raw.data(), raw.size(), upper);
  field->Assign(std::string_view(upper, raw.size()));
}

}  // namespace

bool ParseTransferLine(const ShortString<255>& text, TransferLine* line) {
  if (text.length() < kShortestTransferLine) return false;
  TakeUpperCased(text, 1, &line->date);
  TakeUpperCased(text, 8, &line->time);
  line->kind = static_cast<uint8_t>(UpperCaseByte(static_cast<char>(text.At(13))));
  TakeUpperCased(text, 17, &line->fileName);
  TakeUpperCased(text, 30, &line->userName);
  return true;
}

bool IsSysop(const ShortString<kUserNameMax>& userName) { return userName == "SYSOP"; }
