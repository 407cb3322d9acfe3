// The lines of a report page: the text-file rules applied to the text read.
#include "viewer/page_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Copies each line into a std::string, so a case can compare all its lines with a single ==.
std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  for (const ShortString<255>& line : TextLines(text)) lines.push_back(line.str());
  return lines;
}

TEST(PageText, LinesEndAtCrLfCrOrLfAndKeepTheirFirst255Characters) {
  struct Case {
    const char* what;
    // A std::string, not a char pointer, because the NUL case needs its explicit length of 5; read
    // as a C string it would stop after "a".
    std::string text;
    std::vector<std::string> lines;
  };
  // An end closes a line and opens none: CR LF, CR LF, LF, CR give four empty lines, not five. Of
  // the 300 characters the last 45 are dropped, not carried into a second line.
  const Case cases[] = {
      {"nothing", "", {}},
      {"CR LF", "one\r\ntwo\r\n", {"one", "two"}},
      {"a last line without an end", "one\r\ntwo", {"one", "two"}},
      {"lone LF and lone CR", "one\ntwo\rthree", {"one", "two", "three"}},
      {"empty lines", "\r\n\r\n\n\r", {"", "", "", ""}},
      {"CR CR LF is two ends", "a\r\r\nb", {"a", "", "b"}},
      {"LF CR is two ends", "a\n\rb", {"a", "", "b"}},
      {"a line of 300", std::string(300, 'x') + "\r\nnext", {std::string(255, 'x'), "next"}},
      {"Ctrl-Z ends the text", "one\r\ntw\x1Ao\r\nthree\r\n", {"one", "tw"}},
      {"NUL bytes are characters", std::string("a\0b\r\n", 5), {std::string("a\0b", 3)}},
  };
  // Comparing whole vectors also catches a missing or surplus line.
  for (const Case& c : cases) EXPECT_EQ(Lines(c.text), c.lines) << c.what;
}

}  // namespace
