/*
 * Checks that a remote caller receives the ANSI clear-screen and colour sequences with CR LF line
 * ends, while the local screen gets plain text, one clear and one attribute per colour change.
 */
#include "postscan/banner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/fake_console.h"
#include "tests/recording_fossil.h"

namespace korvale {
namespace {

TEST(Banner, TheCallerAndTheLocalScreenGetTheNameLinesInColour) {
  const std::string text = "POSTSCAN -- Mail Waiting utility for KORVALE\r\n" +
                           std::string(kPostscanCopyright) + "\r\nVersion 3.30\r\n\r\n";
  const std::string sent =
      "\x1b[H\x1b[2J"
      "\x1b[0;32;40mPOSTSCAN -- Mail Waiting utility for KORVALE\r\n"
      "\x1b[0;1;33;40m" +
      std::string(kPostscanCopyright) +
      "\r\n"
      "\x1b[0;36;40mVersion \x1b[0;1;33;40m3.30\r\n"
      "\r\n";
  for (const bool localCaller : {false, true}) {
    SCOPED_TRACE(localCaller ? "local caller" : "remote caller");
    CallerTerminal terminal;
    // A local caller has port -1 and localOnly set, so nothing may reach the driver.
    terminal.fossilPort = localCaller ? -1 : 0;
    terminal.localOnly = localCaller;
    terminal.ansiEnabled = terminal.colourEnabled = terminal.clearEnabled = true;
    RecordingFossil driver;
    FakeConsole local;
    Console console{terminal, driver, local};
    showBanner(console);
    EXPECT_EQ(driver.sent, localCaller ? "" : sent);
    EXPECT_EQ(driver.requests.empty(), localCaller);
    EXPECT_EQ(local.output, text);
    EXPECT_EQ(local.clears, 1);
    // Each attribute matches one consoleSetColour call, and the bold first argument adds 0x08.
    EXPECT_EQ(local.attributes, (std::vector<uint8_t>{0x02, 0x0E, 0x03, 0x0E}));
  }
}

}  // namespace
}  // namespace korvale
