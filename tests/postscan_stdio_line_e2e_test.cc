// POSTSCAN with the caller on its own standard input and output (KORVALE_PORT0=stdio): the
// local screen moves to standard error, or is silent when that is the caller's terminal.
#include <gtest/gtest.h>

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

TEST(PostscanStdioLine, LocalScreenIsStandardErrorWhenThatIsElsewhere) {
  LineBoard board("1");
  const ProgramResult r =
      runProgram({"postscan", {}, board.path(), {{"KORVALE_PORT0", "stdio"}}, "", 30});
  EXPECT_EQ(r.output, kColourOpening + kColourNothingFound);
  EXPECT_EQ(r.errors, kLocalOpening + kPlainOpening + kPlainNothingFound);
  EXPECT_EQ(r.exitCode, 0);
}

TEST(PostscanStdioLine, StdioOnAnotherPortMovesTheLocalScreenFromTheStart) {
  LineBoard board("0");  // a local caller this time
  const ProgramResult r =
      runProgram({"postscan", {}, board.path(), {{"KORVALE_PORT3", "stdio"}}, "", 30});
  EXPECT_EQ(r.output, "");
  EXPECT_EQ(r.errors, kLocalOpening + kPlainOpening + kPlainNothingFound);
  EXPECT_EQ(r.exitCode, 0);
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
