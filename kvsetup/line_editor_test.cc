#include "kvsetup/line_editor.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/fake_console.h"

namespace korvale {
namespace {

using namespace std::string_literals;

// The key bytes of typed text; "\r" is Enter and "\b" Backspace, as the console gives them.
FakeConsole typing(const std::string& keys) {
  FakeConsole console;
  for (char c : keys) console.keys.push_back(static_cast<unsigned char>(c));
  return console;
}

TEST(ReadLine, EditsAndEchoesTheLine) {
  const struct {
    const char* name;
    std::string keys;
    size_t maxLength;
    std::string line, echo;
  } cases[] = {
      {"plain", "abc\r", 10, "abc", "abc\n"},
      {"empty", "\r", 10, "", "\n"},
      {"backspace on an empty line", "\b\bab\r", 10, "ab", "ab\n"},
      {"backspace takes back", "abc\b\bx\r", 10, "ax", "abc\b \b\b \bx\n"},
      {"backspace past the start", "a\b\b\bb\r", 10, "b", "a\b \bb\n"},
      {"beyond the maximum", "abcdef\r", 3, "abc", "abc\n"},
      {"room again after backspace", "abcd\bxy\r", 3, "abx", "abc\b \bx\n"},
      {"control keys are characters", "\x1b\t\x03\r", 10, "\x1b\t\x03", "\x1b\t\x03\n"},
      {"high bytes are characters", "\xe9\xff\r", 10, "\xe9\xff", "\xe9\xff\n"},
      {"an extended key adds its code", "a\0Hb\r"s, 10, "aHb", "a\0Hb\n"s},
      {"extended key at the maximum", "ab\0H\r"s, 2, "ab", "ab\n"},
      {"zero byte one short of the maximum", "a\0Hb\r"s, 2, "aH", "a\0H\n"s},
      {"maximum zero", "ab\r", 0, "", "\n"},
      {"a line feed is no Enter here", "a\nb\r", 10, "a\nb", "a\nb\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeConsole console = typing(c.keys);
    std::string line = "old";
    ASSERT_TRUE(readLine(console, &line, c.maxLength));
    EXPECT_EQ(line, c.line);
    EXPECT_EQ(console.output, c.echo);
    EXPECT_TRUE(console.keys.empty());
  }
}

TEST(ReadLine, StopsAtEnterAndLeavesTheRestOfTheKeys) {
  FakeConsole console = typing("ab\rcd\r");
  std::string line;
  ASSERT_TRUE(readLine(console, &line, 10));
  EXPECT_EQ(line, "ab");
  ASSERT_EQ(console.keys.size(), 3u);
  EXPECT_EQ(console.keys.front(), 'c');
}

TEST(ReadLine, EndOfInputBeforeEnterFails) {
  FakeConsole console = typing("abc");
  std::string line;
  EXPECT_FALSE(readLine(console, &line, 10));
  EXPECT_EQ(console.output, "abc");
}

}  // namespace
}  // namespace korvale
