// The lines of the top-ten reports KW_UP10.TXT and KW_DN10.TXT, built as
// texts of at most 255 characters. Numbers are number texts (at most 8
// characters); an entry line is 72 characters when every number fits.
#ifndef KW_ANALYSER_TOP_TEN_LINES_H_
#define KW_ANALYSER_TOP_TEN_LINES_H_

#include <cstdint>
#include <string_view>

#include "platform/short_string.h"

// 29 blanks, then the mode's 44-character heading text.
ShortString<255> TopTenHeadingLine(std::string_view headingText);

// Entry i (from 1): its number, the name filled with full stops to 25, the
// two counts of the mode and the calls, "n/a" when there were none.
ShortString<255> TopTenEntryLine(int i, const ShortString<255>& userName, int32_t firstCount,
                                 int32_t secondCount, int32_t calls);

// "System activity from file "NAME", created DD/MM/YY at HH:MM." from the
// caller log's stamp (YYMMDD, a character not read, HHMM); a short stamp
// leaves its pieces short, the separators stay.
ShortString<255> ActivityLine(const ShortString<255>& callerLogName, const ShortString<255>& stamp);

// The two lines of run totals, their right halves from column 53.
ShortString<255> DownloadTotalsLine(int32_t downloads, int32_t calls);
ShortString<255> UploadTotalsLine(int32_t uploads, int32_t newUsers);

#endif  // KW_ANALYSER_TOP_TEN_LINES_H_
