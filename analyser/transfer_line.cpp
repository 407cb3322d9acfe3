// Taking the fields of a transfer-log line.
#include "analyser/transfer_line.h"

#include "analyser/support_routines.h"

bool ParseTransferLine(const ShortString<255>& text, TransferLine* line) {
  if (text.length() < kShortestTransferLine) return false;
  ShortString<255> upper = UpperCase(text);
  line->date = upper.Sub(1, 6);
  line->time = upper.Sub(8, 4);
  line->kind = upper.At(13);
  line->fileName = upper.Sub(17, kFileNameMax);
  line->userName = upper.Sub(30, kUserNameMax);
  return true;
}

bool IsSysop(const ShortString<kUserNameMax>& userName) { return userName == "SYSOP"; }
