// A remote caller whose door has its local screen on a pipe that nobody reads (a logger
// that stopped, a sysop's stalled session): the screen is only a mirror, so the caller still
// gets the whole search and the door ends by itself.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "tests/fault_process.h"
#include "tests/line_board.h"
#include "tests/pty_caller.h"

namespace korvale {
namespace {

// The mirror gives up after 10 seconds without progress; well past that, a door still
// waiting is frozen.
constexpr int kBoundSeconds = 40;

TEST(StalledScreen, RemoteCallerGetsTheWholeSearchPastAnUnreadScreen) {
  LineBoard board("1", "QRX", longSearchAreas());
  PtyCaller caller;
  int screen[2];
  ASSERT_EQ(::pipe2(screen, O_CLOEXEC), 0);
  FaultProcess door("postscan", {"-D"}, board.path(), {{"KORVALE_PORT0", caller.linePath()}}, -1,
                    screen[1]);
  const std::string seen = caller.readUntil("Search Complete\r\n", kBoundSeconds);
  ASSERT_NE(seen.find("Search Complete\r\n"), std::string::npos)
      << "the caller got " << seen.size() << " bytes";
  caller.readToEnd(kBoundSeconds);
  int exitCode = -1;
  EXPECT_TRUE(door.wait(std::chrono::seconds(kBoundSeconds), &exitCode));
  EXPECT_EQ(exitCode, 0);
  EXPECT_FALSE(board.files().exists("KVSTATS.QOR")) << "the run went on to its normal end";
  ::close(screen[0]);
  ::close(screen[1]);
}

}  // namespace
}  // namespace korvale
