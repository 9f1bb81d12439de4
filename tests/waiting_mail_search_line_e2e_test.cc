// The search as a remote caller on a pseudo-terminal receives it, and the caller's space bar.
#include <gtest/gtest.h>

#include "tests/line_board.h"
#include "tests/program_runner.h"
#include "tests/pty_caller.h"

namespace korvale {
namespace {

TEST(WaitingMailSearchLine, TheCallerReceivesTheNumberLines) {
  LineBoard board("1", "QRX",
                  {makeArea("MSGS\\", "General"), makeArea("IDX\\", "Indexed", 0, 'A')});
  board.files().writeMessage("MSGS", 2, "Joe Caller", MessageHeader::kPrivate);
  board.files().writeMessage("MSGS", 3, "Someone Else", 0);
  // Records 1 and 3 match without regard to case; message 3 in MSGS is for someone else.
  board.files().writeIndex("IDX", {{"joe caller", 0}, {}, {"JOE CALLER", 0}});
  PtyCaller caller;
  // KORVALE_PORT0 points the program's line at the pseudo-terminal, so the caller reads the
  // coloured output there.
  const ProgramResult r =
      runProgram({"postscan", {}, board.path(), {{"KORVALE_PORT0", caller.linePath()}}, "", 30});
  EXPECT_EQ(caller.readToEnd(), kColourOpening + colourAreaMessages(0, "General", "2p") +
                                    colourAreaMessages(1, "Indexed", "1,3") +
                                    colourFound("Found 3 messages for you!"));
  EXPECT_EQ(r.exitCode, 0);
}

TEST(WaitingMailSearchLine, TheCallersSpaceBarAbortsALongSearch) {
  LineBoard board("1", "QRX", longSearchAreas());
  PtyCaller caller;
  BackgroundProgram program(
      {"postscan", {"-D"}, board.path(), {{"KORVALE_PORT0", caller.linePath()}}, "", 60});
  // The space goes out only once area 5 is shown, so the search is still running when it arrives.
  const std::string seen = caller.readUntil("Area # 5  : ");
  ASSERT_NE(seen.find("Area # 5  : "), std::string::npos) << seen;
  caller.send(" ");
  const std::string rest = caller.readToEnd();
  // The abort message comes in red between colour codes; on failure the last 200 characters are
  // shown.
  EXPECT_NE(rest.find("\x1b[0;1;31;40m\r\nSearch Aborted!\r\n\x1b[0;37;40m"), std::string::npos)
      << rest.substr(rest.size() > 200 ? rest.size() - 200 : 0);
  EXPECT_EQ(rest.find("Search Complete"), std::string::npos);
  const ProgramResult r = program.finish();
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_TRUE(board.files().exists("KVSTATS.QOR")) << "an aborted search keeps the statistics";
}

}  // namespace
}  // namespace korvale
