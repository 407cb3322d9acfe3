// The analyser's shared routines: upper-casing, padding and the switches of
// the command tail.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analyser/support_routines.h"
#include "platform/command_line.h"

namespace {

// The routines are checked with tables of inputs and expected texts, and upper-casing also with
// nearly every byte value at shifted positions. This helper builds strings from byte numbers,
// because the Nordic letters are single code page bytes above 127. The switch tests work through
// shared state: SetArguments installs a command line, and CommandTail, SwitchCount, SwitchText and
// FindSwitch then read it, so it has to run before them in each case.
std::string Bytes(std::initializer_list<int> codes) {
  std::string s;
  for (int c : codes) s += static_cast<char>(c);
  return s;
}

TEST(UpperCase, LettersAndNordicLettersOnly) {
  struct Case { std::string in, out; } cases[] = {
      {"", ""},
      {"files.log", "FILES.LOG"},
      {"azAZ09 .-_", "AZAZ09 .-_"},
      {Bytes({97, 145, 155, 134}), Bytes({65, 146, 157, 143})},
      // ä ö ü é and the upper-case Nordic letters stay as they are.
      {Bytes({132, 148, 129, 130, 146, 157, 143}), Bytes({132, 148, 129, 130, 146, 157, 143})},
      {Bytes({'{', '`', 0x7F, 0xFF, 0}), Bytes({'{', '`', 0x7F, 0xFF, 0})},
  };
  for (const Case& c : cases) EXPECT_EQ(UpperCase(ShortString<255>::Cut(c.in)).str(), c.out) << c.in;

  // Every byte value, at every place of the words the text is taken in.
  for (int shift = 0; shift < 8; ++shift) {
    // The leading x characters move each byte to another offset, so a routine that works on
    // several bytes at once meets it in each of eight positions.
    std::string all(static_cast<size_t>(shift), 'x');
    // The bound keeps the text at exactly 255 characters, for example 7 + 248 at shift 7, so Cut
    // drops nothing and the sizes can be compared.
    for (int b = 1; b < 256 - shift; ++b) all += static_cast<char>(b);
    std::string upper = UpperCase(ShortString<255>::Cut(all)).str();
    ASSERT_EQ(upper.size(), all.size());
    for (size_t i = static_cast<size_t>(shift); i < all.size(); ++i) {
      unsigned char b = static_cast<unsigned char>(all[i]);
      // Besides a to z, only three bytes change: 145 to 146, 155 to 157 and 134 to 143. The rest
      // must come back as they were.
      unsigned char want = (b >= 'a' && b <= 'z') ? b - 32 : b == 145 ? 146 : b == 155 ? 157 : b == 134 ? 143 : b;
      EXPECT_EQ(static_cast<unsigned char>(upper[i]), want) << "byte " << int(b) << " at " << i;
    }
  }
}

TEST(Padding, FillsUpToTheWidthAndNeverShortens) {
  struct Case { std::string text; int16_t width; char fill; std::string right, left; } cases[] = {
      {"AB", 5, '.', "AB...", "...AB"},
      {"ABCDEF", 5, '.', "ABCDEF", "ABCDEF"},
      {"ABCDE", 5, ' ', "ABCDE", "ABCDE"},
      {"AB", 0, ' ', "AB", "AB"},
      {"AB", -3, ' ', "AB", "AB"},
      {"7", 8, ' ', "7       ", "       7"},
      {"", 4, ' ', "    ", "    "},
  };
  // A width at or below the text's length, zero and negative ones included, returns the text
  // unchanged.
  for (const Case& c : cases) {
    EXPECT_EQ(PadRight(ShortString<255>::Cut(c.text), c.width, c.fill).str(), c.right) << c.text << " " << c.width;
    EXPECT_EQ(PadLeft(ShortString<255>::Cut(c.text), c.width, c.fill).str(), c.left) << c.text << " " << c.width;
  }
  // A result never exceeds 255 characters.
  EXPECT_EQ(PadRight("A", 300, '.').length(), 255);
}

// Installs the words as the command line, replacing that of the case before. The program name
// takes the first place, as in main, so the words start at index 1. They are taken by value
// because argv needs writable characters.
void SetArguments(std::vector<std::string> words) {
  std::vector<char*> argv;
  std::string program = "KW_TALLY";
  argv.push_back(program.data());
  for (std::string& w : words) argv.push_back(w.data());
  SetCommandLine(static_cast<int>(argv.size()), argv.data());
}

TEST(CommandSwitches, TextsCountsAndSearch) {
  struct Case {
    std::vector<std::string> args;
    int16_t count;
    std::vector<std::string> texts;  // switch 1, 2, ...
    int16_t help;                    // FindSwitch("?")
  } cases[] = {
      {{}, 0, {}, 0},
      {{"FILES.LOG"}, 0, {}, 0},
      {{"/?"}, 1, {"?"}, 1},
      {{"FILES.LOG", "/A/B?", "/C"}, 3, {"A", "B?", "C"}, 2},
      {{"/?", "/?"}, 2, {"?", "?"}, 2},
      {{"/x"}, 1, {"X"}, 0},
      {{"/h?"}, 1, {"H?"}, 1},
      {{"/", "?"}, 1, {""}, 0},
      {{"a/", "b//c"}, 3, {"", "", "C"}, 0},
      {{"/a\tb?"}, 1, {"A\tB?"}, 1},
      {{"?"}, 0, {}, 0},
  };
  // A switch starts at each slash, even inside a word, and runs to the next slash or blank; a tab
  // does not end it. The words a/ and b//c thus give two empty switches and C. FindSwitch returns
  // the number of the first switch that contains the text, so /h? matches too, and 0 when none
  // does.
  for (const Case& c : cases) {
    SetArguments(c.args);
    std::string label = CommandTail().str();
    EXPECT_EQ(SwitchCount(), c.count) << label;
    for (size_t i = 0; i < c.texts.size(); ++i) {
      EXPECT_EQ(SwitchText(static_cast<int16_t>(i + 1)).str(), c.texts[i]) << label << " switch " << i + 1;
    }
    // Asking for one switch past the last gives an empty text, not an error.
    EXPECT_EQ(SwitchText(static_cast<int16_t>(c.count + 1)).str(), "") << label;
    EXPECT_EQ(FindSwitch("?"), c.help) << label;
  }
}

TEST(CommandSwitches, TailIsUpperCasedAndCutAt127) {
  SetArguments({"files.log", "/x"});
  // Each word is preceded by a blank, the first one included.
  EXPECT_EQ(CommandTail().str(), " FILES.LOG /X");
  SetArguments({std::string(200, 'a'), "/?"});
  EXPECT_EQ(CommandTail().length(), 127);
  EXPECT_EQ(FindSwitch("?"), 0);  // the help switch lies beyond the 127 characters
  // Lower-case search texts never match the upper-cased tail.
  SetArguments({"/abc"});
  EXPECT_EQ(FindSwitch("ABC"), 1);
  EXPECT_EQ(FindSwitch("abc"), 0);
}

}  // namespace
