// UpperCase: a-z and the three Nordic letters of code page 865. Other
// letters with accents (ä, ö, ü, é) stay as they are, as the board's own
// tools have always left them.
#include "analyser/upper_case.h"

#include "analyser/support_routines.h"

ShortString<255> UpperCase(const ShortString<255>& text) {
  char upper[ShortString<255>::kMax];
  UpperCaseBytes(text.data(), static_cast<size_t>(text.length()), upper);
  return ShortString<255>(std::string_view(upper, static_cast<size_t>(text.length())));
}
