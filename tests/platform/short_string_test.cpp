// ShortString: cutting to the maximum only where asked, exact comparison,
// columns, and the record form (length byte, characters, zero tail).
#include "common/short_string.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <type_traits>

// Whether a ShortString<Max> can be made from a T without a named cut.
template <int Max, typename T>
constexpr bool kConvertsImplicitly = std::is_convertible_v<T, ShortString<Max>>;

TEST(ShortString, NothingIsCutWithoutSaying) {
  // The array size counts the terminating NUL, so char[5] carries four characters and just fits a
  // maximum of 4, while char[6] carries five and is refused.
  static_assert(kConvertsImplicitly<4, const char (&)[5]>, "a literal that fits");
  static_assert(!kConvertsImplicitly<4, const char (&)[6]>, "a literal too long does not compile");
  static_assert(kConvertsImplicitly<25, ShortString<12>>, "widening");
  static_assert(!kConvertsImplicitly<12, ShortString<25>>, "narrowing needs Cut");
  static_assert(!kConvertsImplicitly<255, std::string>, "a text of any length needs Cut");
  static_assert(!kConvertsImplicitly<255, std::string_view>);
}

TEST(ShortString, CutAssignAndAppendKeepTheFirstCharacters) {
  ShortString<4> time = ShortString<4>::Cut("12345");
  EXPECT_EQ(time.length(), 4);
  EXPECT_EQ(time.view(), "1234");

  // 255 is the most a single length byte can hold, so 300 characters keep their first 255.
  ShortString<255> longText = ShortString<255>::Cut(std::string(300, 'x'));
  EXPECT_EQ(longText.length(), 255);
  EXPECT_EQ(ShortString<12>::Cut(ShortString<25>("ABCDEFGHIJKLMNOP").view()).view(), "ABCDEFGHIJKL");

  ShortString<6> date("AB");
  // Two characters plus five make seven, so the G is dropped. The string is then full, and
  // appending H changes nothing.
  date += "CDEFG";
  EXPECT_EQ(date.view(), "ABCDEF");
  date += 'H';
  EXPECT_EQ(date.view(), "ABCDEF");

  ShortString<25> name("JOHN DOE");
  // The new text is taken from the string being overwritten, so Assign must give the right result
  // even when its source is the target's own characters.
  name.Assign(name.Sub(6, 3));
  EXPECT_EQ(name.view(), "DOE");

  ShortString<255> joined = longText + "more";
  EXPECT_EQ(joined.length(), 255);
  EXPECT_EQ((ShortString<12>("FILES") + ".LOG").view(), "FILES.LOG");
}

TEST(ShortString, ComparesBytesAndLength) {
  EXPECT_TRUE(ShortString<25>("SYSOP") == ShortString<255>("SYSOP"));
  EXPECT_FALSE(ShortString<25>("SYSOP") == "SYSOP ");
  EXPECT_FALSE(ShortString<25>("SYSO") == "SYSOP");
  EXPECT_FALSE(ShortString<25>("sysop") == "SYSOP");
  EXPECT_FALSE(ShortString<25>("\x91") == "\x92");  // ae and AE in code page 865
  // The explicit length 3 keeps the NUL and the B in the view; a plain literal would end at the
  // NUL, leaving just "A".
  EXPECT_TRUE(ShortString<25>::Cut(std::string_view("A\0B", 3)) == std::string_view("A\0B", 3));
  EXPECT_FALSE(ShortString<25>::Cut(std::string_view("A\0B", 3)) == "A");
}

TEST(ShortString, ColumnsCountFromOne) {
  ShortString<255> s("ABCDE");
  EXPECT_EQ(s.At(1), 'A');
  EXPECT_EQ(s.At(5), 'E');
  EXPECT_EQ(s.At(0), 0);
  EXPECT_EQ(s.At(6), 0);
  // Where char is signed, this byte is -26, which would not equal 0xe6 (230) if it were widened
  // without going through an unsigned type.
  EXPECT_EQ(ShortString<255>("\xe6").At(1), 0xe6);  // no sign extension

  struct Case {
    int column, count;
    const char* expected;
  } cases[] = {{1, 2, "AB"}, {4, 10, "DE"}, {5, 1, "E"}, {6, 1, ""}, {0, 3, ""}, {2, 0, ""}, {2, -1, ""}};
  // A count past the end gives what remains, so column 4 with count 10 yields "DE". Column 0 gives
  // nothing, although three characters from there would reach column 2.
  for (const Case& c : cases) {
    EXPECT_EQ(s.Sub(c.column, c.count), c.expected) << c.column << "," << c.count;
  }
}

TEST(ShortString, StoresLengthCharactersAndZeroTail) {
  // The extra byte is a guard: Store must zero the unused tail over the 0xff fill, yet leave the
  // byte after the field at 0xff.
  uint8_t stored[ShortString<6>::kStoredSize + 1];
  std::memset(stored, 0xff, sizeof stored);
  ShortString<6>("AB").Store(stored);
  const uint8_t expected[] = {2, 'A', 'B', 0, 0, 0, 0, 0xff};
  EXPECT_EQ(0, std::memcmp(stored, expected, sizeof expected));
  EXPECT_EQ(ShortString<6>::Load(stored).view(), "AB");

  // A full field has no zero tail, so Load has to rely on the length byte and not on a terminator.
  ShortString<6>("ABCDEF").Store(stored);
  EXPECT_EQ(ShortString<6>::Load(stored).view(), "ABCDEF");

  // A damaged length byte must not read past the field.
  const uint8_t damaged[] = {200, 'A', 'B', 'C', 'D', 'E', 'F'};
  // The length 200 is taken as 6, the field's maximum.
  EXPECT_EQ(ShortString<6>::Load(damaged).view(), "ABCDEF");
}
