// The analyser's name, version and maker's notice, as the banner and the
// help screen show them.
#ifndef KW_ANALYSER_VERSION_TEXT_H_
#define KW_ANALYSER_VERSION_TEXT_H_

#include "platform/short_string.h"

// "Kelpwood FileCensus  ver. 0", the byte 0xE1 (a beta on the DOS screen),
// "03", two blanks and the maker's notice.
ShortString<255> BannerLine();
// "KW_TALLY.EXE  SyntaxInfo", two blanks and the maker's notice.
ShortString<255> HelpTitleLine();

#endif  // KW_ANALYSER_VERSION_TEXT_H_
