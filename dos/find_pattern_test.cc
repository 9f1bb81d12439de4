/*
 * Checks FindPattern's parsing and matching against a table of patterns and names, with each case
 * traced by its pattern and name.
 */
#include "dos/find_pattern.h"

#include <gtest/gtest.h>

namespace korvale {
namespace {

TEST(FindPattern, PrefixAndEndingInAnyLetterCase) {
  const struct {
    const char* pattern;
    const char* name;
    bool matches;
  } cases[] = {
      {"*.msg", "1.MSG", true},
      {"*.msg", ".hidden.Msg", true},
      {"*.msg", ".msg", true},
      {"*.msg", "1.msgx", false},
      {"*.msg", "msg", false},
      {"3*.MSG", "3.msg", true},
      {"3*.MSG", "30.Msg", true},
      {"3*.MSG", "13.MSG", false},
      // The prefix and the ending may not share bytes of the name.
      {"AB*BC", "ABC", false},
      {"AB*BC", "abbc", true},
      {"*", "anything", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " " + c.name);
    const auto pattern = FindPattern::parse(c.pattern);
    // Every pattern in the table holds a star, so parse must give a pattern before matches is
    // asked.
    ASSERT_TRUE(pattern.has_value());
    EXPECT_EQ(pattern->matches(c.name), c.matches);
  }
}

TEST(FindPattern, ANameWithoutAStarIsNoPattern) {
  EXPECT_FALSE(FindPattern::parse("1.MSG").has_value());
  // An empty name holds no star either, so it gives nothing rather than a pattern that matches
  // everything.
  EXPECT_FALSE(FindPattern::parse("").has_value());
}

}  // namespace
}  // namespace korvale
