/*
 * Tests the command-line parser: flag letters in either case with trailing characters ignored,
 * values joined to the flag or in the next argument, long values kept whole, the range of -X
 * numbers, and help stopping the parse.
 */
#include "postscan/run_options.h"

#include <gtest/gtest.h>

namespace korvale {
namespace {

struct Parsed {
  RunOptions options;
  ExclusionTable exclusions;
  CommandLine result;
};

// Starts from default options and an empty exclusion table for each call.
Parsed parse(std::vector<std::string> args) {
  Parsed p;
  p.result = parseCommandLine(args, &p.options, &p.exclusions);
  return p;
}

std::vector<int> excluded(const ExclusionTable& table) {
  std::vector<int> out;
  // Goes to 1200, past the table's 1000 entries, so an exclusion beyond the table would show.
  for (size_t i = 0; i < 1200; ++i) {
    if (table.isExcluded(i)) out.push_back(static_cast<int>(i));
  }
  return out;
}

TEST(ParseCommandLine, FlagsMatchOnTheirFirstTwoCharactersIgnoringCase) {
  // "-Dxyz" counts as -D from its first two characters; "/R", "junk" and "-Q" change nothing.
  const Parsed p = parse({"-r", "-Dxyz", "-n", "-C", "-u", "/R", "junk", "-Q"});
  EXPECT_EQ(p.result, CommandLine::kRun);
  EXPECT_TRUE(p.options.includeReceived);
  EXPECT_TRUE(p.options.noDirectScan);
  EXPECT_TRUE(p.options.keepAreaLines);
  EXPECT_TRUE(p.options.compileIndexes);
  EXPECT_TRUE(p.options.updateIndexes);
  EXPECT_EQ(p.options.paramFileName, "KORVALE.PRM");
  EXPECT_EQ(p.options.echoFileName, "");
}

TEST(ParseCommandLine, ValuesFromTheArgumentOrTheNextOne) {
  struct Case {
    std::vector<std::string> args;
    std::string param, echo;
    bool received;
  } cases[] = {
      {{"-Afoo.prm"}, "foo.prm", "", false},
      {{"-A", "foo.prm"}, "foo.prm", "", false},
      {{"-A", "-R"}, "-R", "", false},  // the value is not examined as an option
      {{"-A"}, "", "", false},
      {{"-a", "one", "-A", "two"}, "two", "", false},
      {{"-F", "ECHO.LST", "-R"}, "KORVALE.PRM", "ECHO.LST", true},
      {{"-fecho.lst"}, "KORVALE.PRM", "echo.lst", false},
      {{"-F"}, "KORVALE.PRM", "", false},
      {{"/R"}, "KORVALE.PRM", "", false},  // a slash starts no option
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const Parsed p = parse(c.args);
    EXPECT_EQ(p.options.paramFileName, c.param);
    EXPECT_EQ(p.options.echoFileName, c.echo);
    EXPECT_EQ(p.options.includeReceived, c.received);
  }
}

TEST(ParseCommandLine, LongNamesAreKeptWhole) {
  // Over 300 characters each, so any cut to a fixed length would show.
  const std::string param = "/srv/bbs/" + std::string(300, 'a') + "/KORVALE.PRM";
  const std::string echo = "/srv/bbs/" + std::string(300, 'f') + "/ECHOES.LST";
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-A" + param, "-F" + echo}, {"-A", param, "-f", echo}}) {
    // Traced by argument count: two for the joined form, four for the separate one.
    SCOPED_TRACE(args.size());
    const Parsed p = parse(args);
    EXPECT_EQ(p.options.paramFileName, param);
    EXPECT_EQ(p.options.echoFileName, echo);
  }
}

TEST(ParseCommandLine, Exclusions) {
  struct Case {
    std::vector<std::string> args;
    std::vector<int> excluded;
  } cases[] = {
      {{"-x12"}, {12}},    {{"-X", "12"}, {12}}, {{"-X", "0"}, {}},
      {{"-X", "abc"}, {}}, {{"-X", "1000"}, {}}, {{"-X", "999"}, {999}},
      {{"-X", "-5"}, {}},  {{"-X", " 7x"}, {7}}, {{"-X5", "-X", "7"}, {5, 7}},
      {{"-X"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    // Exclusions span 1 to 999: "0", "1000", "-5" and "abc" mark nothing, and " 7x" marks 7.
    EXPECT_EQ(excluded(parse(c.args).exclusions), c.excluded);
  }
}

TEST(ParseCommandLine, QuestionMarkStopsWithTheOptionsBeforeIt) {
  // "?x" stops the parse; -R before it is kept and -N after it is never read.
  const Parsed p = parse({"-R", "?x", "-N"});
  EXPECT_EQ(p.result, CommandLine::kShowHelp);
  EXPECT_TRUE(p.options.includeReceived);
  EXPECT_FALSE(p.options.keepAreaLines);
}

}  // namespace
}  // namespace korvale
