// POSTSCAN with the caller on a pseudo-terminal named by KORVALE_PORT0: the exact bytes the
// caller receives, and what becomes of a missing line, a local caller and a hang-up.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/line_board.h"
#include "tests/program_runner.h"
#include "tests/pty_caller.h"

namespace korvale {
namespace {

// Runs postscan in the board's directory with KORVALE_PORT0 naming the line, no input and a
// 30-second limit.
ProgramResult runOnLine(const LineBoard& board, const std::string& line,
                        std::vector<std::string> args = {}) {
  return runProgram({"postscan", std::move(args), board.path(), {{"KORVALE_PORT0", line}}, "", 30});
}

// Each case builds its own board from the given letters and checks the exact bytes the caller
// receives. The caller's stream differs between cases, but the local screen stays plain apart from
// the clear.
TEST(PostscanPtyLine, CallerReceivesBannerSearchAndCloseInTheirLetters) {
  struct Case {
    const char* letters;
    std::string caller;
  };
  const Case cases[] = {
      {"QRX", kColourOpening + kColourNothingFound},
      {"Q",
       "\r\n\r\n"
       "\x1b[0mPOSTSCAN -- Mail Waiting utility for KORVALE\r\n"
       "\x1b[0;1mCopyright (C) 2026 Korvale developers\r\n"
       "\x1b[0mVersion \x1b[0;1m3.30\r\n"
       "\r\n"
       "Matrix Address: 2:250/1\r\n"
       "Searching for NEW messages to you...\r\n"
       "\x1b[0;1mPress Space bar to abort the search\r\n"
       "\r\n"
       "\x1b[0;1m\r                                             \r\n"
       "\r\n"
       "Search Complete\r\n"
       "\x1b[0;1mSorry, No messages waiting for you\r\n"
       "\x1b[0m"},
      {"", "\r\n\r\n" + kPlainOpening + kPlainNothingFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.letters);
    // A fresh pty and board for each case, so no bytes or files carry over from one case to the
    // next.
    PtyCaller caller;
    LineBoard board("1", c.letters);
    const ProgramResult r = runOnLine(board, caller.linePath());
    // Read only after the run has ended, so everything the door wrote is in the line's buffer.
    EXPECT_EQ(caller.readToEnd(), c.caller);
    // Without X a clear is two empty lines, on the local screen as well.
    const std::string clear =
        std::string(c.letters).find('X') == std::string::npos ? "\r\n\r\n" : "";
    EXPECT_EQ(r.output, kLocalOpening + clear + kPlainOpening + kPlainNothingFound);
    EXPECT_EQ(r.errors, "");
    EXPECT_EQ(r.exitCode, 0);
    // A search that ran to its end leaves no KVSTATS.QOR behind; the runs that stop early below
    // leave it in place.
    EXPECT_FALSE(board.files().exists("KVSTATS.QOR"));
  }
}

TEST(PostscanPtyLine, SecondPortIsNamedByItsOwnVariable) {
  PtyCaller caller;
  // The board's line "2" must pick KORVALE_PORT1. KORVALE_PORT0 names a path that does not exist,
  // so a run that used it would fail.
  LineBoard board("2");
  const ProgramResult r =
      runProgram({"postscan",
                  {},
                  board.path(),
                  {{"KORVALE_PORT0", "/nonexistent/line"}, {"KORVALE_PORT1", caller.linePath()}},
                  "",
                  30});
  EXPECT_EQ(caller.readToEnd(), kColourOpening + kColourNothingFound);
  EXPECT_EQ(r.exitCode, 0);
}

TEST(PostscanPtyLine, LocalCallerSendsNothingToTheLine) {
  PtyCaller caller;
  LineBoard board("0");
  const ProgramResult r = runOnLine(board, caller.linePath());
  EXPECT_EQ(r.output, kLocalOpening + kPlainOpening + kPlainNothingFound);
  EXPECT_EQ(r.exitCode, 0);
  // A local caller gets the plain text on the local screen only; the line receives no byte.
  EXPECT_EQ(caller.readToEnd(1), "");
}

TEST(PostscanPtyLine, MissingLineStopsTheRun) {
  // Each setting names no line the door can use: a path that does not exist, "fd:" with no number,
  // "fd:87", and "telnet:" followed by a letter. Each one ends the run with exit code 1.
  for (const char* line : {"/nonexistent/line", "fd:", "fd:87", "telnet:x"}) {
    SCOPED_TRACE(line);
    LineBoard board("1");
    const ProgramResult r = runOnLine(board, line);
    EXPECT_EQ(r.output, kLocalOpening + "FOSSIL not initialized!  Aborting...\r\n\r\n");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(board.files().exists("KVSTATS.QOR"));
  }
}

// A regular file or a directory, reached by path, as fd:N and as telnet:N, must be refused as a
// line.
TEST(PostscanPtyLine, AFileOrDirectoryIsNoLineAndStaysUntouched) {
  const std::string bytes = "keys the door must not read" + std::string(3000, '.');
  for (const char* kind : {"path", "fd:", "telnet:"}) {
    for (const bool directory : {false, true}) {
      SCOPED_TRACE(std::string(kind) + (directory ? " directory" : " file"));
      LineBoard board("1");
      const std::string path = board.files().path(directory ? "MSGS" : "LINE");
      if (!directory) board.files().writeFile("LINE", bytes);
      // The descriptor is opened with O_CLOEXEC; runProgram clears that flag in the child for the
      // descriptors it is given, so the door holds fd N.
      const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
      ASSERT_GE(fd, 0);
      const std::string line =
          std::string(kind) == "path" ? path : std::string(kind) + std::to_string(fd);
      const ProgramResult r = runProgram(
          {"postscan", {}, board.path(), {{"KORVALE_PORT0", line}}, "", 30}, {fd});
      ::close(fd);
      EXPECT_EQ(r.output, kLocalOpening + "FOSSIL not initialized!  Aborting...\r\n\r\n");
      EXPECT_EQ(r.exitCode, 1);
      if (!directory) {
        // The file's bytes are unchanged, so the refused line had no bytes written into it.
        EXPECT_EQ(board.files().readFile("LINE"), bytes);
      }
    }
  }
}

TEST(PostscanPtyLine, CallerHangingUpEndsTheRunQuietly) {
  LineBoard board("1", "QRX", longSearchAreas());
  PtyCaller caller;
  BackgroundProgram program(
      {"postscan", {"-D"}, board.path(), {{"KORVALE_PORT0", caller.linePath()}}, "", 60});
  // Waits until the search is several areas in, so the hang-up lands mid-search.
  const std::string seen = caller.readUntil("Area # 5  : ");
  ASSERT_NE(seen.find("Area # 5  : "), std::string::npos) << seen;
  caller.hangUp();
  const ProgramResult r = program.finish();
  // The hang-up is not an error: the exit code stays 0.
  EXPECT_EQ(r.exitCode, 0);
  // The last area lies far beyond what the line's buffers held at the hang-up: nothing written
  // after the drop is shown.
  EXPECT_EQ(r.output.find("Area # 4999"), std::string::npos)
      << "without carrier the local screen shows no more text";
  EXPECT_EQ(r.output.find("Search Complete"), std::string::npos);
  // The file's absence marks the run as having ended the way a normal search does.
  EXPECT_FALSE(board.files().exists("KVSTATS.QOR")) << "the search ended normally";
}

}  // namespace
}  // namespace korvale
