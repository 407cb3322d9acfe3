// The transfer-log line as the tallies read it.
#include <gtest/gtest.h>

#include "analyser/transfer_line.h"

namespace {

TEST(TallyLine, FieldsAreTakenFromTheUpperCasedLine) {
  TransferLine line;
  // 0x91 0x9B 0x86 are æ ø å in code page 865.
  ASSERT_TRUE(ParseTransferLine("920314 0905 d   games.zip    bj\x9Brn \x91\x86sen", &line));
  EXPECT_EQ(line.date, "920314");
  EXPECT_EQ(line.time, "0905");
  EXPECT_EQ(line.kind, 'D');
  EXPECT_EQ(line.fileName, "GAMES.ZIP   ") << "12 columns, trailing blanks kept";
  EXPECT_EQ(line.userName, "BJ\x9D" "RN \x92\x8FSEN");
}

TEST(TallyLine, LengthRuleAndNameCut) {
  const std::string head = "920314 0905 U   GAMES.ZIP    ";  // 29 columns
  struct Case { std::string text; bool used; std::string user; } cases[] = {
      {"", false, ""},
      {head + "A", false, ""},           // 30 characters
      {head + "AB", true, "AB"},         // 31 characters
      {head + std::string(25, 'x') + "TAIL", true, std::string(25, 'X')},
      {head + "SYSOP ", true, "SYSOP "},
  };
  for (const Case& c : cases) {
    TransferLine line;
    EXPECT_EQ(ParseTransferLine(c.text, &line), c.used) << c.text;
    if (c.used) {
      EXPECT_EQ(line.userName, c.user) << c.text;
    }
  }
}

TEST(TallyLine, SysopIsTheWholeCutName) {
  EXPECT_TRUE(IsSysop("SYSOP"));
  EXPECT_FALSE(IsSysop("SYSOP "));
  EXPECT_FALSE(IsSysop("SYSOP2"));
  TransferLine line;
  ASSERT_TRUE(ParseTransferLine("920314 0905 D   GAMES.ZIP    sysop", &line));
  EXPECT_TRUE(IsSysop(line.userName.view())) << "the line is upper-cased before the test";
}

}  // namespace
