// Outside text on standard error: every control character a "?", every
// letter as it was.
#include "common/inert_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(InertText, ControlsBecomeQuestionMarksAndLettersStay) {
  struct Case {
    std::string text;
    std::string utf8;   // as POSIX writes the host's text
    std::string cp865;  // as Windows writes code page 865
  } cases[] = {
      {"FILES.LOG", "FILES.LOG", "FILES.LOG"},
      {"\x1b[31mX", "?[31mX", "?[31mX"},                             // ESC
      {"A\x7f\x07\r\nB", "A????B", "A????B"},                         // DEL, BEL, CR, LF
      {"BJ\xc3\xb8RN", "BJ\xc3\xb8RN", "BJ\xc3\xb8RN"},              // ø in UTF-8
      {"\xc2\x9b" "2J", "?2J", "\xc2\x9b" "2J"},                      // CSI as UTF-8 (C1); letters in 865
      {"\x9b" "2J \x9d", "?2J ?", "\x9b" "2J \x9d"},                  // lone bytes: not UTF-8; ø and Ø in 865
      {"\xe2\x98\xba \xc2\xa0", "\xe2\x98\xba \xc2\xa0", "\xe2\x98\xba \xc2\xa0"},  // past the controls
  };
  for (const Case& c : cases) {
    EXPECT_EQ(InertUtf8Text(c.text), c.utf8) << c.text;
    EXPECT_EQ(InertCp865Text(c.text), c.cp865) << c.text;
  }
}

}  // namespace
