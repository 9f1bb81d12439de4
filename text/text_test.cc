/*
 * Table-driven tests fix the behaviour of the byte-level text helpers: ASCII case folding and
 * letter tests, case-blind comparison, character search, trimming and capitalizing names in place,
 * and a decimal reader. Each row runs under SCOPED_TRACE, so a failure names its input.
 */
#include "text/text.h"

#include <gtest/gtest.h>

namespace korvale {
namespace {

TEST(CaseFolding, OnlyTheAsciiLettersFold) {
  // The ends of the alphabet and the bytes just beside them in both cases.
  struct Case {
    char c, upper, lower;
    bool letter;
  } cases[] = {
      {'a', 'A', 'a', true},  {'z', 'Z', 'z', true},           {'A', 'A', 'a', true},
      {'Z', 'Z', 'z', true},  {'m', 'M', 'm', true},           {'`', '`', '`', false},
      {'{', '{', '{', false}, {'@', '@', '@', false},          {'[', '[', '[', false},
      {'0', '0', '0', false}, {'\x81', '\x81', '\x81', false}, {'\xe1', '\xe1', '\xe1', false},
  };
  for (const Case& c : cases) {
    // The byte goes through uint8_t before int so that 0x81 and 0xE1 print as 129 and 225, not as
    // negative numbers where char is signed.
    SCOPED_TRACE(testing::Message() << "byte " << static_cast<int>(static_cast<uint8_t>(c.c)));
    EXPECT_EQ(upperAscii(c.c), c.upper);
    EXPECT_EQ(lowerAscii(c.c), c.lower);
    EXPECT_EQ(isAsciiLetter(c.c), c.letter);
  }
  struct Pair {
    const char *a, *b;
    bool same;
  } pairs[] = {
      {"az", "AZ", true}, {"Za", "zA", true}, {"`", "@", false},    {"{", "[", false},
      {"a", "`", false},  {"z", "{", false},  {"abc", "ab", false}, {"", "", true},
  };
  for (const Pair& p : pairs) {
    SCOPED_TRACE(std::string(p.a) + " / " + p.b);
    EXPECT_EQ(equalsNoCase(p.a, p.b), p.same);
    // Both argument orders are checked, so a comparison that stops at the end of only one string,
    // as with "abc" against "ab", fails.
    EXPECT_EQ(equalsNoCase(p.b, p.a), p.same);
  }
}

TEST(FindChar, FindsFirstAndNeverTheTerminator) {
  EXPECT_EQ(findChar("ABC", 'B'), 1);
  EXPECT_EQ(findChar("ABCB", 'B'), 1);
  EXPECT_EQ(findChar("", 'A'), -1);
  EXPECT_EQ(findChar("ABC", '\0'), -1);
  EXPECT_EQ(findChar("@abc", 'A'), -1);
}

TEST(TrimAndCapitalize, NamesAndTrimming) {
  struct Case {
    std::string in;
    bool capitalize;
    std::string out;
    // The expected return is the index of the last character kept: "JOHN SMITH\n" keeps ten
    // characters and returns 9. An empty result returns 0, the same as a one-character result.
    int result;
  } cases[] = {
      {"JOHN SMITH\n", true, "John Smith", 9},
      {"mary ann SMITH", true, "Mary Ann SMITH", 13},
      {"o'brien", true, "O'Brien", 6},
      {"smith-jones", true, "Smith-Jones", 10},
      {"john q", true, "John q", 5},
      {"x", true, "X", 0},
      {" \n", true, "", 0},
      {" \n", false, "", 0},
      {"abc\r\n", false, "abc\r", 3},
      {"abc\r\n", true, "Abc\r", 3},
      {"  JOHN SMITH", true, "  JOHN SMITH", 11},
      {"", true, "", 0},
      {"", false, "", 0},
      {"ABC  \n \n", false, "ABC", 2},
      {"r2d2 unit", true, "R2D2 Unit", 8},
      {"tab\there", true, "Tab\tHere", 7},
  };
  // The rows are not const because trimAndCapitalize rewrites c.in in place, and the next
  // expectation reads the rewritten string.
  for (Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(trimAndCapitalize(c.in, c.capitalize), c.result);
    EXPECT_EQ(c.in, c.out);
  }
}

// The rows show that leading blanks, tab included, are skipped and that a sign must touch its
// digits. Reading stops at the first non-digit, and values wrap in 16 bits, so 65537 reads as 1
// and 32768 as -32768.
TEST(ParseDecimal, ReadsLikeSixteenBitAtoi) {
  struct Case {
    const char* text;
    int16_t value;
  } cases[] = {{"0", 0},        {"12", 12},  {"  -5", -5}, {"+7x", 7},   {"abc", 0},
               {"", 0},         {"25x", 25}, {"300", 300}, {"65537", 1}, {"32768", -32768},
               {"\t 9\r\n", 9}, {"- 3", 0},  {"1 2", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parseDecimal(c.text), c.value);
  }
}

}  // namespace
}  // namespace korvale
