// The banner and help title texts.
#include "analyser/version_text.h"

namespace {

constexpr char kMakersNotice[] = "Free for every Kelpwood sysop";

}  // namespace

ShortString<255> BannerLine() {
  ShortString<255> line = "Kelpwood FileCensus  ver. 0";
  // Appended apart from the digits that follow: within one literal the hex escape would run on
  // into 03 instead of ending at E1.
  line += '\xE1';
  line += "03  ";
  line += kMakersNotice;
  return line;
}

ShortString<255> HelpTitleLine() {
  ShortString<255> line = "KW_TALLY.EXE  SyntaxInfo  ";
  line += kMakersNotice;
  return line;
}
