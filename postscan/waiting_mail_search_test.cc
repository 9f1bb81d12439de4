// The search as a remote caller receives it, byte for byte with every colour sequence, and
// the match rule; run through the whole door over an in-memory board.
#include "postscan/waiting_mail_search.h"

#include <gtest/gtest.h>

#include <deque>
#include <set>

#include "postscan/postscan.h"
#include "tests/fake_console.h"
#include "tests/recording_fossil.h"
#include "tests/virtual_disk.h"
#include "tools/board_builder.h"

namespace korvale {
namespace {

// The ANSI sequences expected before each coloured stretch; each starts with a reset (0), so no
// attribute carries over from the one before.
const std::string kGreen = "\x1b[0;32;40m", kBrightYellow = "\x1b[0;1;33;40m",
                  kCyan = "\x1b[0;36;40m", kBrightRed = "\x1b[0;1;31;40m", kWhite = "\x1b[0;37;40m";

class RemoteSearch : public testing::Test {
 protected:
  RemoteSearch() {
    ParamRecord params;
    params.zone = 2;
    params.net = 250;
    params.node = 1;
    params.homePath = "C:\\BBS\\";
    disk_.addFile("KORVALE.PRM", paramFileBytes(params));
    // The stats file is removed by a completed search and kept by an aborted one, as the tests
    // below check.
    disk_.addFile("/BBS/KVSTATS.QOR", "stats");
    door("QRX");
    disk_.addFile("MSGAREA.QOR",
                  areaFileBytes({makeArea("MSGS\\", "General"), makeArea("MORE\\", "More")}));
    // Messages 1 and 3 match the caller's name in any case and 2 does not; 3 is private, so it is
    // expected as "3p".
    disk_.addFile("MSGS/1.MSG", messageBytes("Joe Caller", 0));
    disk_.addFile("MSGS/2.MSG", messageBytes("Other", 0));
    disk_.addFile("MSGS/3.MSG", messageBytes("JOE CALLER", MessageHeader::kPrivate));
    // The second area is read through its index: its one record matches, so it is expected as
    // message 1.
    disk_.addFile("MORE/POSTSCAN.IDX", indexBytes({{"joe caller", 0}}));
  }

  // The terminal letters go on the last line of the door file. With QRX the caller gets colour,
  // with QX only plain ANSI attributes, and with an empty line no escape at all.
  void door(const std::string& terminal) {
    std::string text;
    for (const char* line : {"1", "", "Joe Caller", "", "", "10", "", "", "", "", ""}) {
      text += std::string(line) + "\r\n";
    }
    disk_.addFile("/BBS/KORVALE.SYS", text + terminal + "\r\n");
  }

  int run(std::vector<std::string> args = {}) {
    DosFiles files(disk_, DriveMap());
    PostscanHost host{files, local_, line_, line_.portSettings()};
    const int exitCode = runPostscan(args, host);
    // The door asks the driver for nothing but these: open, status, send, peek, receive, close.
    const std::set<uint8_t> used = {0x04, 0x03, 0x19, 0x0C, 0x02, 0x05};
    // Every request the recording line logged must be one of the six above, whatever the test made
    // the caller do.
    for (const uint8_t function : line_.functions()) {
      EXPECT_TRUE(used.contains(function)) << "unexpected request " << int(function);
    }
    return exitCode;
  }

  // Whether the door let the caller's port go.
  bool released() const {
    const std::vector<uint8_t> functions = line_.functions();
    // An empty log means the port was never opened, so it does not count as released.
    return !functions.empty() && functions.back() == 0x05;
  }

  VirtualDisk disk_;
  FakeConsole local_;
  RecordingFossil line_;
};

TEST_F(RemoteSearch, TheCallerReceivesEveryTextAndColour) {
  ASSERT_EQ(run(), 0);
  // Each area line starts with a carriage return and pads its name to a fixed width; the run of 45
  // spaces after a carriage return overwrites the line before the summary.
  const std::string expected =
      "\x1b[H\x1b[2J" + kGreen + "POSTSCAN -- Mail Waiting utility for KORVALE\r\n" +
      kBrightYellow + "Copyright (C) 2026 Korvale developers\r\n" + kCyan + "Version " +
      kBrightYellow + "3.30\r\n\r\n" + "Matrix Address: 2:250/1\r\n" +
      "Searching for NEW messages to you...\r\n" + kBrightRed +
      "Press Space bar to abort the search\r\n\r\n" + kCyan + "\rArea # 0  : " + kBrightYellow +
      "General                       " + kBrightRed + "\r\nMessages: " + kBrightYellow +
      "1,3p\r\n" + kCyan + "\rArea # 1  : " + kBrightYellow + "More                          " +
      kBrightRed + "\r\nMessages: " + kBrightYellow + "1\r\n" + kBrightRed + "\r" +
      std::string(45, ' ') + "\r\n\r\nSearch Complete\r\n" + kBrightYellow +
      "Found 3 messages for you!\r\n" + kWhite;
  EXPECT_EQ(line_.sent, expected);
  EXPECT_TRUE(released());
  EXPECT_EQ(local_.pauses, std::vector<unsigned>{3});
  EXPECT_FALSE(disk_.has("/BBS/KVSTATS.QOR"));
  // The local screen shows the same text in the matching PC attributes.
  EXPECT_NE(local_.output.find("Messages: 1,3p\r\n"), std::string::npos);
  // The first and last local attributes correspond to kGreen and kWhite.
  EXPECT_EQ(local_.attributes.front(), 0x02);
  EXPECT_EQ(local_.attributes.back(), 0x07);
}

TEST_F(RemoteSearch, WithoutColourOrAnsi) {
  door("QX");
  ASSERT_EQ(run(), 0);
  EXPECT_TRUE(line_.sent.starts_with("\x1b[H\x1b[2J\x1b[0mPOSTSCAN"));
  EXPECT_NE(line_.sent.find("\x1b[0;1m\r\nMessages: \x1b[0;1m1,3p\r\n"), std::string::npos);

  // Clearing the log leaves only the second run's bytes to check.
  line_.sent.clear();
  door("");
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(line_.sent.find('\x1b'), std::string::npos);
  EXPECT_EQ(line_.sent.substr(0, 8), "\r\n\r\nPOST");  // no clear: two empty lines
}

TEST_F(RemoteSearch, ASpaceFromTheCallerAbortsBeforeTheNextArea) {
  // The 'x' is ignored; the space is seen after the first area, so General is shown and More never
  // is.
  line_.input = {'x', ' '};
  ASSERT_EQ(run(), 0);
  EXPECT_NE(line_.sent.find("General"), std::string::npos);
  EXPECT_EQ(line_.sent.find("More"), std::string::npos);
  EXPECT_TRUE(line_.sent.ends_with(kBrightRed + "\r\nSearch Aborted!\r\n" + kWhite));
  EXPECT_TRUE(released());
  // An aborted search leaves the stats file in place.
  EXPECT_TRUE(disk_.has("/BBS/KVSTATS.QOR"));
}

TEST_F(RemoteSearch, LocalKeysAreIgnoredWhileACallerIsOnline) {
  // The local keyboard's space must not abort, because the caller is on a remote line.
  local_.keys = {' '};
  ASSERT_EQ(run(), 0);
  EXPECT_NE(line_.sent.find("Search Complete"), std::string::npos);
}

TEST_F(RemoteSearch, TheLocalScreenMakesWayOnlyForACallerOnStandardStreams) {
  const struct {
    const char* setting;
    CallerLine screen;
  } cases[] = {
      {"stdio", CallerLine::kStandardStreams},
      {"telnet:3", CallerLine::kRemote},
      {"/dev/ttyUSB0", CallerLine::kRemote},
      {"fd:", CallerLine::kRemote},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting);
    line_.lineSetting = c.setting;
    // Cleared for each case, so that each run must place the local screen exactly once.
    local_.placements.clear();
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(local_.placements, std::vector<CallerLine>{c.screen});
  }
}

TEST_F(RemoteSearch, AHangUpEndsTheRunUnseen) {
  // The carrier is reported for the first 12 queries and lost after them, so the run ends before
  // the summary yet still releases the port.
  line_.carrier = std::deque<bool>(12, true);
  line_.carrierAfter = false;
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(line_.sent.find("Search Complete"), std::string::npos);
  EXPECT_TRUE(released());
  EXPECT_FALSE(disk_.has("/BBS/KVSTATS.QOR"));
}

TEST(IsForCaller, MatchRule) {
  CallerInfo caller;
  caller.name1 = "John Smith";
  caller.name2 = "Johnny";
  struct Case {
    const char* to;
    uint16_t attributes;
    bool includeReceived;
    bool match;
  } cases[] = {
      {"JOHN SMITH", 0, false, true},
      {"johnny", 0, false, true},
      {"John  Smith", 0, false, false},
      {"John Smit", 0, false, false},
      {"John Smith ", 0, false, false},
      {"John Smith", 0x0004, false, false},
      {"John Smith", 0x0005, true, true},
      {"John Smith", 0x0001, false, true},
      {"", 0, false, false},
  };
  // The 0x0004 cases fail only while received messages are unwanted; 0x0001 alone excludes
  // nothing. Extra or missing characters fail on the length check.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    EXPECT_EQ((MatchRule{caller.name1, caller.name2, c.includeReceived}.isForCaller(c.to, c.attributes)),
              c.match);
  }
  // An empty name2 must not match an empty recipient.
  caller.name2.clear();
  EXPECT_FALSE((MatchRule{caller.name1, caller.name2, false}.isForCaller("", 0)));
}

}  // namespace
}  // namespace korvale
