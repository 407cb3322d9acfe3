// The transfer-log line as the tallies read it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "analyser/transfer_line.h"
#include "common/code_page.h"
#include "tests/analyser/records_fixture.h"

namespace {

using namespace records_fixture;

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

// The record head as the rules make it, byte by byte: each field's length
// and upper-cased characters, zeros behind the user name and in the
// counters.
RecordBytes HeadByTheRules(const std::string& text) {
  RecordBytes head{};
  auto put = [&](int offset, size_t from, size_t count) {
    head[static_cast<size_t>(offset)] = static_cast<uint8_t>(count);
    for (size_t i = 0; i < count; ++i) {
      head[static_cast<size_t>(offset) + 1 + i] = UpperCaseRule(static_cast<unsigned char>(text[from + i]));
    }
  };
  put(kDateOffset, 0, 6);
  put(kTimeOffset, 7, 4);
  head[kKindOffset] = UpperCaseRule(static_cast<unsigned char>(text[12]));
  put(kFileNameOffset, 16, 12);
  put(kUserNameOffset, 29, std::min<size_t>(text.size() - 29, 25));
  return head;
}

// The fields of every length of line and every byte value at every column
// the fields take, read where the line reader leaves them (the bytes around
// the line are anything) and from a copy: the same head as the rules give.
TEST(TallyLine, EveryByteAtEveryColumnAsTheRulesTakeIt) {
  std::string base = "920314 0905 d   games.zip    bj\x9Brn \x91\x86sen and a tail beyond the name";
  for (int value = 0; value < 256; value += (value < 160 ? 1 : 7)) {
    for (size_t length = kShortestTransferLine; length <= 70; ++length) {
      for (size_t column : {size_t{0}, size_t{6}, size_t{12}, size_t{16}, size_t{27}, size_t{28}, size_t{29},
                            size_t{40}, size_t{53}, length - 1}) {
        if (column >= length) continue;
        std::string text = (base + std::string(80, 'q')).substr(0, length);
        text[column] = static_cast<char>(value);
        // A buffer as the reader keeps it: the line amid other bytes.
        std::string buffer = std::string(kLineReadBefore, '\x86') + text + std::string(kLineReadAfter, 'z');
        buffer[kLineReadBefore + length] = '\r';
        TransferFields read, copied;
        ASSERT_TRUE(TakeFieldsOfReadLine(std::string_view(buffer.data() + kLineReadBefore, length), &read));
        ASSERT_TRUE(TakeTransferFields(text, &copied));
        RecordBytes want = HeadByTheRules(text);
        ASSERT_EQ(read.Record(), want) << "byte " << value << " at " << column << " of " << length;
        ASSERT_EQ(copied.Record(), want) << "byte " << value << " at " << column << " of " << length;
        ASSERT_EQ(read.kind(), want[kKindOffset]);
      }
    }
  }
  TransferFields fields;
  EXPECT_FALSE(TakeTransferFields(base.substr(0, 30), &fields));
}

// What the tallies take from the fields: the key words, the sysop test
// and the writing into a slot, which keeps the slot's counters.
TEST(TallyLine, KeysAndStoresOfTheFields) {
  TransferFields ann, sysop;
  ASSERT_TRUE(TakeTransferFields("920314 0905 U   GAMES.ZIP    ann", &ann));
  ASSERT_TRUE(TakeTransferFields("920314 0905 D   GAMES.ZIP    sysop", &sysop));
  EXPECT_TRUE(sysop.IsSysop());
  EXPECT_FALSE(ann.IsSysop());
  for (const char* user : {"SYSOP ", "SYSOP2", "SYSO", "XSYSOP"}) {
    TransferFields other;
    ASSERT_TRUE(TakeTransferFields(std::string("920314 0905 D   GAMES.ZIP    ") + user, &other));
    EXPECT_FALSE(other.IsSysop()) << user;
  }
  RecordBytes annRecord = ann.Record();
  EXPECT_EQ(ann.KeyOf<UserKey>(), KeyOfRecord<UserKey>(annRecord.data()));
  EXPECT_EQ(ann.KeyOf<FileKey>(), KeyOfRecord<FileKey>(annRecord.data()));
  EXPECT_EQ(ann.KeyOf<FileKey>(), sysop.KeyOf<FileKey>()) << "the same file";
  EXPECT_NE(ann.KeyOf<UserKey>(), sysop.KeyOf<UserKey>());

  RecordBytes slot;
  slot.fill(0xEE);
  ann.StoreHead(slot.data());
  EXPECT_TRUE(std::equal(slot.begin(), slot.begin() + kSharedHeadSize, annRecord.begin()));
  EXPECT_TRUE(std::all_of(slot.begin() + kSharedHeadSize, slot.end(), [](uint8_t b) { return b == 0xEE; }));
  uint32_t tag = 0x87654321;
  ann.StoreRecord(slot.data(), tag);
  RecordBytes marked = annRecord;
  std::memcpy(marked.data() + kCallsOffset, &tag, sizeof tag);
  EXPECT_EQ(slot, marked);
}

}  // namespace
