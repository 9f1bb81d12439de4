// The programs started with standard streams closed, as a careless cron line or launcher
// does (`postscan -C >&-`): the screen's text never lands in a board file that took the
// descriptor of a closed stream.
#include <gtest/gtest.h>

#include <chrono>

#include "tests/fault_process.h"
#include "tests/temp_dir.h"
#include "tools/board_builder.h"

namespace korvale {
namespace {

// Builds a small two-area board, runs postscan in three modes with some of its standard streams
// closed, and checks that each run exits 0 and leaves the area file, both index files and the door
// file byte-for-byte as they were. Board writes the files, runToEnd starts the program and waits
// for it, and the test compares each file's contents read before and after the run.
constexpr int kClosed = FaultProcess::kClosed;

struct Board {
  Board() : files(dir.path()) {
    ParamRecord params;
    params.homePath = ".\\";
    files.writeParamFile(params);
    files.writeDoorFile({"0", "", "Joe Caller", "Joe Caller", "", "10", "", "", "", "", "", ""});
    files.writeAreaFile({makeArea("ONE\\", "One"), makeArea("TWO\\", "Two")});
    files.writeMessage("ONE", 1, "Joe Caller", 0);
    files.writeMessage("TWO", 1, "Someone", 0);
    files.writeMessage("TWO", 2, "Joe Caller", 0);
    files.writeIndex("ONE", {{"Joe Caller", 0}});
    files.writeIndex("TWO", {{"Someone", 0}, {"Joe Caller", 0}});
  }
  TempDir dir;
  BoardBuilder files;
};

// Standard error is always closed here; only input and output vary per case. exitCode stays -1
// unless wait sets it, and a wait past 30 seconds fails the test.
int runToEnd(const Board& board, const std::vector<std::string>& arguments, int input,
             int output) {
  FaultProcess program("postscan", arguments, board.dir.path(), {}, input, output, kClosed);
  int exitCode = -1;
  EXPECT_TRUE(program.wait(std::chrono::seconds(30), &exitCode));
  return exitCode;
}

TEST(ClosedStandardStreams, NoScreenTextLandsInABoardFile) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    int input;
    int output;
  } cases[] = {
      {"compile, output closed", {"-C"}, -1, kClosed},
      {"update, every stream closed", {"-U"}, kClosed, kClosed},
      {"search, input and output closed", {}, kClosed, kClosed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh board for each case, so a file changed by one run cannot carry into the next.
    Board board;
    // Read before the run: any screen text written into one of these files shows as a difference
    // below.
    const std::string areas = board.files.readFile("MSGAREA.QOR");
    const std::string one = board.files.readFile("ONE/POSTSCAN.IDX");
    const std::string two = board.files.readFile("TWO/POSTSCAN.IDX");
    const std::string door = board.files.readFile("KORVALE.SYS");
    EXPECT_EQ(runToEnd(board, c.arguments, c.input, c.output), 0);
    EXPECT_EQ(board.files.readFile("MSGAREA.QOR"), areas);
    EXPECT_EQ(board.files.readFile("ONE/POSTSCAN.IDX"), one);
    EXPECT_EQ(board.files.readFile("TWO/POSTSCAN.IDX"), two);
    EXPECT_EQ(board.files.readFile("KORVALE.SYS"), door);
  }
}

}  // namespace
}  // namespace korvale
