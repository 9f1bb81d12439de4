/*
 * Tests the dual console against a recording FOSSIL driver and a fake local screen. Each case
 * builds a Fixture from the caller's letters, calls console functions, then compares the 19h
 * blocks the driver got, the requests it saw and what the fake screen recorded: text, attributes,
 * clears, pauses and keys left. The cases cover colour mapping, carrier lost part-way through
 * text, clearing with and without X, key sources and closing for local and remote callers.
 */
#include "console/dual_console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/fake_console.h"
#include "tests/recording_fossil.h"

namespace korvale {
namespace {

// A console over the doubles, for a caller on port 0 unless made local.
struct Fixture {
  CallerTerminal terminal;
  RecordingFossil driver;
  FakeConsole local;
  // Declared last, so it binds to the three members above; the constructor body then sets the
  // terminal fields the console reads through its reference.
  Console console{terminal, driver, local};

  explicit Fixture(const char* letters = "", bool localCaller = false) {
    terminal.fossilPort = localCaller ? -1 : 0;
    terminal.localOnly = localCaller;
    for (const char* p = letters; *p != 0; ++p) {
      terminal.ansiEnabled |= *p == 'Q';
      terminal.colourEnabled |= *p == 'R';
      terminal.clearEnabled |= *p == 'X';
    }
  }
  // Only the 19h write-block requests, in order; carrier tests, key reads and the deinit are left
  // out.
  std::vector<std::string> blocks() const {
    std::vector<std::string> b;
    for (const auto& r : driver.requests)
      if (r.in.ah() == 0x19) b.push_back(r.block);
    return b;
  }
};

TEST(DualConsoleTest, ColourRequestsBecomeSgrAndPcAttributes) {
  struct Case {
    const char* letters;
    int16_t bright, blink, foreground, background;
    const char* sequence;  // nullptr: nothing sent
    int attribute;         // -1: none set
  };
  // Without R the attribute is 0x07 plus 0x08 for bright, giving 0x0F, and the SGR carries only
  // ;1; R without Q sends and sets nothing. The last two cases show out-of-range colours falling
  // back to a white foreground and a black background.
  const Case cases[] = {
      {"QR", 1, 1, 4, 1, "\x1b[0;5;1;34;41m", 0xC9},
      {"QR", 0, 0, 9, 8, "\x1b[0;37;40m", 0x07},
      {"Q", 1, 0, 3, 0, "\x1b[0;1m", 0x0F},
      {"Q", 0, 1, 2, 0, "\x1b[0;5m", 0x87},
      {"R", 1, 1, 4, 1, nullptr, -1},
      {"", 0, 0, 2, 0, nullptr, -1},
      {"QR", 0, 0, 0, 0, "\x1b[0;30;40m", 0x00},
      {"QR", 0, 0, 1, 2, "\x1b[0;31;42m", 0x24},
      {"QR", 0, 0, 3, 4, "\x1b[0;33;44m", 0x16},
      {"QR", 0, 0, 5, 6, "\x1b[0;35;46m", 0x35},
      {"QR", 0, 0, 6, 7, "\x1b[0;36;47m", 0x73},
      {"QR", 0, 0, 7, 5, "\x1b[0;37;45m", 0x57},
      {"QR", 0, 0, -1, 3, "\x1b[0;37;43m", 0x67},
      {"QR", 1, 0, 2, -2, "\x1b[0;1;32;40m", 0x0A},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.letters << " " << c.bright << c.blink << " "
                                    << c.foreground << "/" << c.background);
    Fixture f(c.letters);
    consoleSetColour(f.console, c.bright, c.blink, c.foreground, c.background);
    EXPECT_EQ(f.blocks(), c.sequence != nullptr ? std::vector<std::string>{c.sequence}
                                                : std::vector<std::string>{});
    EXPECT_EQ(f.local.attributes, c.attribute >= 0
                                      ? std::vector<uint8_t>{static_cast<uint8_t>(c.attribute)}
                                      : std::vector<uint8_t>{});
    for (const auto& r : f.driver.requests) EXPECT_NE(r.in.ah(), 0x03) << "no carrier test";
  }
}

TEST(DualConsoleTest, TextReachesTheLineAndTheScreenUntilCarrierDrops) {
  struct Case {
    const char* name;
    size_t dropAfter;   // bytes the line takes before the caller hangs up
    const char* shown;  // on the line and on the local screen alike
  } cases[] = {
      {"carrier throughout", SIZE_MAX, "Hi\r\nthere\r\n"},
      {"drop after the first text", 2, "Hi"},
      {"drop after the first line", 4, "Hi\r\n"},
      {"no carrier", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f("QRX");
    // The fake drops carrier once this many bytes have gone out; each write tests carrier first,
    // so text is cut at whole blocks: 2 keeps Hi, 4 keeps Hi and the CR LF.
    f.driver.carrierUntilSent = c.dropAfter;
    consoleWrite(f.console, "Hi");
    consoleWriteLine(f.console, "");
    consoleWriteLine(f.console, "there");
    // The local screen gets exactly what the line got, because both sides sit behind the same
    // carrier test.
    EXPECT_EQ(f.driver.sent, c.shown);
    EXPECT_EQ(f.local.output, c.shown);
    // Each write costs at most a carrier test and two blocks.
    EXPECT_LE(f.driver.requests.size(), size_t{3 * 3});
  }
}

TEST(DualConsoleTest, WithoutCarrierTextGoesNowhereButColoursStillDo) {
  Fixture f("QRX");
  f.driver.carrierAfter = false;
  consoleWrite(f.console, "lost");
  consoleWriteLine(f.console, "lost");
  f.driver.input = {' '};
  EXPECT_EQ(consolePollKey(f.console), 0);
  consoleSetColour(f.console, 0, 0, 2, 0);
  consoleClear(f.console);
  // The three 03h tests come from the two writes and the poll; the two 19h blocks come from colour
  // and clear, which skip the test.
  EXPECT_EQ(f.driver.functions(), (std::vector<uint8_t>{0x03, 0x03, 0x03, 0x19, 0x19}));
  EXPECT_EQ(f.blocks(), (std::vector<std::string>{"\x1b[0;32;40m", "\x1b[H\x1b[2J"}));
  EXPECT_EQ(f.local.output, "");
  EXPECT_EQ(f.local.clears, 1);
  EXPECT_EQ(f.local.attributes, std::vector<uint8_t>{0x02});
}

TEST(DualConsoleTest, ClearFollowsTheCallersLetters) {
  struct Case {
    const char* letters;
    std::vector<std::string> blocks;
    std::string local;
    int clears;
  };
  // Without X each of the two empty lines goes out as an empty block followed by a CR LF block.
  const Case cases[] = {
      {"QX", {"\x1b[H\x1b[2J"}, "", 1},
      {"X", {"\f"}, "", 1},
      {"QR", {"", "\r\n", "", "\r\n"}, "\r\n\r\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.letters);
    Fixture f(c.letters);
    consoleClear(f.console);
    EXPECT_EQ(f.blocks(), c.blocks);
    EXPECT_EQ(f.local.output, c.local);
    EXPECT_EQ(f.local.clears, c.clears);
  }
}

TEST(DualConsoleTest, KeysComeFromTheCallerOrTheLocalKeyboard) {
  Fixture remote("QRX");
  remote.local.keys = {'L'};
  remote.driver.input = {'R'};
  EXPECT_EQ(consolePollKey(remote.console), 'R');
  EXPECT_EQ(consolePollKey(remote.console), 0);
  EXPECT_EQ(remote.local.keys.size(), 1u) << "the local keyboard is not read";

  Fixture local("QRX", true);
  // The first key is 0 and comes back as 0, the same as no key; 72 follows on the next poll.
  local.local.keys = {0, 72};
  EXPECT_EQ(consolePollKey(local.console), 0);
  EXPECT_EQ(consolePollKey(local.console), 72);
  EXPECT_EQ(consolePollKey(local.console), 0);
  // Port -1 lets fossilCarrier answer without a request, so a local caller's console never reaches
  // the driver.
  EXPECT_TRUE(local.driver.requests.empty());
}

TEST(DualConsoleTest, LocalCallerReachesNoDriver) {
  Fixture f("QRX", true);
  consoleClear(f.console);
  consoleSetColour(f.console, 0, 0, 2, 0);
  consoleWriteLine(f.console, "x");
  consoleWrite(f.console, "x");
  consoleClose(f.console);
  EXPECT_TRUE(f.driver.requests.empty());
  EXPECT_TRUE(f.local.pauses.empty());
  // consoleClose still resets the local colour to 0x07, but skips the pause and the release.
  EXPECT_EQ(f.local.attributes.back(), 0x07);
  EXPECT_EQ(f.local.clears, 1);
}

TEST(DualConsoleTest, CloseForARemoteCallerPausesAndReleasesThePort) {
  struct Case {
    const char* letters;
    std::vector<std::string> blocks;
  };
  // The reset sequence depends on Q and R; with neither no block goes out, yet the pause and the
  // 05h release for port 0 still happen.
  const Case cases[] = {{"QRX", {"\x1b[0;37;40m"}}, {"Q", {"\x1b[0m"}}, {"", {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.letters);
    Fixture f(c.letters);
    consoleClose(f.console);
    EXPECT_EQ(f.blocks(), c.blocks);
    EXPECT_EQ(f.local.pauses, std::vector<unsigned>{3});
    ASSERT_FALSE(f.driver.requests.empty());
    EXPECT_EQ(f.driver.requests.back().in.ah(), 0x05);
    EXPECT_EQ(f.driver.requests.back().in.dx, 0);
  }
}

}  // namespace
}  // namespace korvale
