// POSTSCAN with the caller on its own standard input and output (KORVALE_PORT0=stdio): the
// local screen moves to standard error, or is silent when that is the caller's line too;
// the lines shown before the door file is read wait until it has named the caller's line.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/fault_process.h"
#include "tests/line_board.h"
#include "tests/program_runner.h"
#include "tests/pty_caller.h"

namespace korvale {
namespace {

const std::string kEnd = "Sorry, No messages waiting for you\r\n\x1b[0;37;40m";

TEST(PostscanStdioLine, AllStreamsOnTheCallersTerminalShowEverythingOnce) {
  LineBoard board("1");
  PtyCaller caller;
  BackgroundProgram program({"postscan", {}, board.path(), {{"KORVALE_PORT0", "stdio"}}, "", 30},
                            caller.linePath());
  std::string seen = caller.readUntil(kEnd);
  seen += caller.readToEnd();
  EXPECT_EQ(seen, kColourOpening + kColourNothingFound);
  const ProgramResult r = program.finish();
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_FALSE(board.files().exists("KVSTATS.QOR"));
}

TEST(PostscanStdioLine, LocalScreenIsSilentWhenStandardErrorIsTheCallersLineToo) {
  // A board that hands the door one socket, or one pipe, for both output streams.
  for (const bool socket : {true, false}) {
    SCOPED_TRACE(socket ? "socket" : "pipe");
    LineBoard board("1");
    int doorIn = -1, doorOut = -1, callerOut = -1, callerIn = -1;
    if (socket) {
      int fds[2];
      ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
      doorIn = doorOut = fds[0];
      callerOut = callerIn = fds[1];
    } else {
      int keys[2], screen[2];
      ASSERT_EQ(::pipe2(keys, O_CLOEXEC), 0);
      ASSERT_EQ(::pipe2(screen, O_CLOEXEC), 0);
      doorIn = keys[0];
      callerOut = keys[1];  // held open: the caller is still there
      doorOut = screen[1];
      callerIn = screen[0];
    }
    int exitCode = -2;
    {
      FaultProcess door("postscan", {}, board.path(), {{"KORVALE_PORT0", "stdio"}}, doorIn, doorOut,
                        doorOut);
      EXPECT_TRUE(door.wait(std::chrono::seconds(30), &exitCode));
    }
    // The door has ended: what it wrote is all there.
    std::string seen;
    char buffer[4096];
    ssize_t n;
    ::fcntl(callerIn, F_SETFL, O_NONBLOCK);
    while ((n = ::read(callerIn, buffer, sizeof buffer)) > 0) seen.append(buffer, n);
    for (int fd : std::set<int>{doorIn, doorOut, callerOut, callerIn}) ::close(fd);
    EXPECT_EQ(seen, kColourOpening + kColourNothingFound);
    EXPECT_EQ(exitCode, 0);
  }
}

// Only a run whose door file puts a remote caller on stdio moves the local screen; every
// other run, with any port set to stdio, shows everything on standard output.
TEST(PostscanStdioLine, OnlyACallerOnStdioMovesTheLocalScreen) {
  const std::string opening = kLocalOpening.substr(0, kLocalOpening.find("Reading"));
  struct Case {
    const char* name;
    const char* portLine;
    std::vector<std::string> arguments;
    std::map<std::string, std::string> environment;
    std::string output, errors;
  } cases[] = {
      {"local caller", "0", {}, {{"KORVALE_PORT0", "stdio"}},
       kLocalOpening + kPlainOpening + kPlainNothingFound, ""},
      {"local caller, stdio on another port", "0", {}, {{"KORVALE_PORT3", "stdio"}},
       kLocalOpening + kPlainOpening + kPlainNothingFound, ""},
      {"compile", "1", {"-C"}, {{"KORVALE_PORT0", "stdio"}},
       opening + "All indexes compiled\r\n", ""},
      {"help", "1", {"?"}, {{"KORVALE_PORT0", "stdio"}}, opening + kHelpLines, ""},
      {"error before the door file", "1", {"-Anone.prm"}, {{"KORVALE_PORT0", "stdio"}},
       opening + "ERROR:  Unable to open none.prm\r\n", ""},
      {"remote caller on stdio", "1", {}, {{"KORVALE_PORT0", "stdio"}},
       kColourOpening + kColourNothingFound,
       kLocalOpening + kPlainOpening + kPlainNothingFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LineBoard board(c.portLine);
    const ProgramResult r =
        runProgram({"postscan", c.arguments, board.path(), c.environment, "", 30});
    EXPECT_EQ(r.output, c.output);
    EXPECT_EQ(r.errors, c.errors);
    EXPECT_EQ(r.exitCode, c.name == std::string("error before the door file") ? 1 : 0);
  }
}

TEST(PostscanStdioLine, HangUpOfTheCallersTerminalEndsTheRunNormally) {
  std::vector<AreaRecord> areas;
  for (int i = 0; i < 5000; ++i) areas.push_back(makeArea("MSGS\\", "An area of the board"));
  LineBoard board("1", "QRX", areas);
  PtyCaller caller;
  BackgroundProgram program(
      {"postscan", {"-D"}, board.path(), {{"KORVALE_PORT0", "stdio"}}, "", 60}, caller.linePath());
  const std::string seen = caller.readUntil("Area # 5  : ");
  ASSERT_NE(seen.find("Area # 5  : "), std::string::npos) << seen;
  caller.hangUp();  // SIGHUP for the door
  const ProgramResult r = program.finish();
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_FALSE(board.files().exists("KVSTATS.QOR")) << "the run went on to its normal end";
}

}  // namespace
}  // namespace korvale
