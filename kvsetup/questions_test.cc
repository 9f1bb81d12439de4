#include "kvsetup/questions.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/fake_console.h"

namespace korvale {
namespace {

FakeConsole typing(const std::string& keys) {
  FakeConsole console;
  for (char c : keys) console.keys.push_back(static_cast<unsigned char>(c));
  return console;
}

TEST(AskLevel, ConvertsTheAnswer) {
  const struct {
    const char* keys;
    int level;
  } cases[] = {
      {"\r", 255},     {"0\r", 0},    {"256\r", 256},  {"300\r", 256}, {"-1\r", 256},
      {"abc\r", 0},    {"25x\r", 25}, {"255\r", 255},  {"1\r", 1},     {" 7\r", 7},
      {"+9\r", 9},     {"-0\r", 0},   {"2569\r", 256},  // the fourth digit is never taken
      {"12\b3\r", 13},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    FakeConsole console = typing(c.keys);
    int16_t level = -7;
    ASSERT_TRUE(askLevel(console, "Level: ", &level));
    EXPECT_EQ(level, c.level);
    EXPECT_EQ(console.output.rfind("Level: ", 0), 0u);
  }
}

TEST(AskLevel, EndOfInputFails) {
  FakeConsole console = typing("12");
  int16_t level = 0;
  EXPECT_FALSE(askLevel(console, "Level: ", &level));
}

TEST(AskTimeout, ConvertsTheAnswer) {
  const struct {
    const char* keys;
    int minutes;
  } cases[] = {
      {"\r", 5},    {"0\r", 1},   {"ab\r", 1},   {"-5\r", 251},
      {"10\r", 10}, {"99\r", 99}, {"123\r", 12},  // two characters at most
      {"-0\r", 1},  {"7m\r", 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    FakeConsole console = typing(c.keys);
    uint8_t minutes = 0;
    ASSERT_TRUE(askTimeout(console, "Minutes: ", &minutes));
    EXPECT_EQ(minutes, c.minutes);
  }
}

TEST(AskLogLevel, DigitsUpToFiveCountAndEverythingElseIsFive) {
  const struct {
    int key;
    int level;
    const char* echo;
  } cases[] = {
      {'0', 0, "0\n"}, {'3', 3, "3\n"}, {'5', 5, "5\n"}, {'6', 5, "5\n"}, {'7', 5, "5\n"},
      {'a', 5, "5\n"}, {13, 5, "5\n"},  {0, 5, "5\n"},   {'/', 5, "5\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    FakeConsole console;
    console.keys = {c.key, 'x'};
    uint8_t level = 99;
    ASSERT_TRUE(askLogLevel(console, "Log? ", &level));
    EXPECT_EQ(level, c.level);
    EXPECT_EQ(console.output, std::string("Log? ") + c.echo);
    EXPECT_EQ(console.keys.size(), 1u);  // one key only
  }
}

TEST(AskPath, StoresAnUpperCaseDirectoryEndingInABackslash) {
  const struct {
    const char* keys;
    const char* path;
  } cases[] = {
      {"\r", "\\"},
      {"c:\\qor\r", "C:\\QOR\\"},
      {"C:\\QOR\\\r", "C:\\QOR\\"},
      {"c:/qor/\r", "C:/QOR/\\"},  // only a backslash counts as the end
      {"d:\\\xe9t\xe9\r", "D:\\\xe9T\xe9\\"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    FakeConsole console = typing(c.keys);
    std::string field = "old";
    ASSERT_TRUE(askPath(console, "Path: ", &field));
    EXPECT_EQ(field, c.path);
  }
}

TEST(AskPath, TakesSixtyCharactersAndRoomForTheBackslash) {
  FakeConsole console = typing(std::string(70, 'a') + "\r");
  std::string field;
  ASSERT_TRUE(askPath(console, "Path: ", &field));
  EXPECT_EQ(field, std::string(60, 'A') + "\\");
}

TEST(AskFileName, StoresUpperCaseWithNothingAppended) {
  const struct {
    const char* keys;
    const char* name;
  } cases[] = {
      {"\r", ""},
      {"c:\\qor\\korvale.log\r", "C:\\QOR\\KORVALE.LOG"},
      {"welcome\r", "WELCOME"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    FakeConsole console = typing(c.keys);
    std::string field = "old";
    ASSERT_TRUE(askFileName(console, "Name:\n", &field));
    EXPECT_EQ(field, c.name);
    EXPECT_EQ(console.output.rfind("Name:\n", 0), 0u);
  }
}

TEST(AskYesNo, OnlyTheLetterAgainstTheDefaultChangesIt) {
  const struct {
    int key;
    bool yesByDefault;
    bool yes;
  } cases[] = {
      {'y', false, true},  {'Y', false, true}, {'n', false, false}, {13, false, false},
      {'j', false, false}, {0, false, false},  {'n', true, false},  {'N', true, false},
      {'y', true, true},   {13, true, true},   {'x', true, true},   {3, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    SCOPED_TRACE(c.yesByDefault);
    FakeConsole console;
    console.keys = {c.key};
    bool yes = !c.yes;
    ASSERT_TRUE(askYesNo(console, "Q? ", c.yesByDefault, &yes, "\n\n"));
    EXPECT_EQ(yes, c.yes);
    EXPECT_EQ(console.output, c.yes ? "Q? Yes\n\n" : "Q? No\n\n");
  }
}

TEST(AskYesNo, EndOfInputFails) {
  FakeConsole console;
  bool yes = false;
  EXPECT_FALSE(askYesNo(console, "Q? ", true, &yes));
  EXPECT_EQ(console.output, "Q? ");
}

}  // namespace
}  // namespace korvale
