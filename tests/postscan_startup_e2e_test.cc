// POSTSCAN from its start to the caller: options, help, and the files it needs first.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <functional>

#include "tests/line_board.h"
#include "tests/postscan_opening.h"
#include "tests/program_runner.h"
#include "tests/temp_dir.h"
#include "tools/board_builder.h"

namespace korvale {
namespace {

// A complete little board for a caller at the local keyboard.
void buildBoard(const BoardBuilder& board, const std::string& homePath = ".\\") {
  // Every field is the ParamRecord default except the home path; the tests pass a drive-letter
  // path here.
  ParamRecord params;
  params.homePath = homePath;
  board.writeParamFile(params);
  board.writeAreaFile({makeArea("MSGS\\", "General")});
  board.writeDoorFile({"0", "", "Joe Caller", "Joe Caller", "", "10", "", "", "", "", "", ""});
  // A placeholder stats file. The drive-letter test below shows that the copy under the home path
  // is removed by the run while this one stays.
  board.writeFile("KVSTATS.QOR", "stats");
}

// The little board with a FIFO in the place of one of its files.
void replaceByFifo(const BoardBuilder& board, const std::string& name) {
  // The whole board is built first, so the FIFO is the only thing that differs.
  buildBoard(board);
  // The file is removed first because mkfifo fails on a path that already exists; the ASSERT then
  // stops only this helper.
  std::remove(board.path(name).c_str());
  ASSERT_EQ(::mkfifo(board.path(name).c_str(), 0666), 0);
}

// Runs postscan with the board's root as the working directory, no input and a 30-second limit.
ProgramResult runPostscan(const BoardBuilder& board, std::vector<std::string> args,
                          std::map<std::string, std::string> env = {}) {
  return runProgram({"postscan", std::move(args), board.root(), std::move(env), "", 30});
}

TEST(PostscanStartup, HelpShowsTheOpeningAndTheTenHelpLines) {
  TempDir dir;
  // Help wins even with an unknown option after it: "?" gives the opening, the help lines and exit
  // code 0.
  const ProgramResult r = runPostscan(BoardBuilder(dir.path()), {"-R", "?", "-Xjunk"});
  EXPECT_EQ(r.output, kPostscanOpening + kHelpLines);
  EXPECT_EQ(r.exitCode, 0);
}

// Each case starts from an empty directory, prepares it, and expects the opening, one failure
// message, exit code 1 and nothing on standard error.
TEST(PostscanStartup, MissingFilesStopTheRunWithTheirMessages) {
  struct Case {
    const char* name;
    std::function<void(const BoardBuilder&)> prepare;
    std::vector<std::string> args;
    std::string tail;
  } cases[] = {
      {"no parameter file",
       [](const BoardBuilder&) {},
       {},
       "ERROR:  Unable to open KORVALE.PRM\r\n"},
      {"bare -A",
       [](const BoardBuilder& b) { buildBoard(b); },
       {"-A"},
       "ERROR:  Unable to open \r\n"},
      {"-A names a missing file",
       [](const BoardBuilder& b) { buildBoard(b); },
       {"-A", "OTHER.PRM"},
       "ERROR:  Unable to open OTHER.PRM\r\n"},
      {"read-only parameter file",
       [](const BoardBuilder& b) {
         buildBoard(b);
         // The file is still readable, yet the run reports it exactly as if it were missing.
         b.makeReadOnly("KORVALE.PRM");
       },
       {},
       "ERROR:  Unable to open KORVALE.PRM\r\n"},
      {"no area file",
       [](const BoardBuilder& b) {
         buildBoard(b);
         // The parameter file is read first, so its "Reading" line appears before the area file's
         // failure.
         std::remove(b.path("MSGAREA.QOR").c_str());
       },
       {},
       "Reading KORVALE.PRM\r\nMSGAREA.QOR Not found!\r\n"},
      {"read-only area file",
       [](const BoardBuilder& b) {
         buildBoard(b);
         b.makeReadOnly("MSGAREA.QOR");
       },
       {},
       "Reading KORVALE.PRM\r\nMSGAREA.QOR Not found!\r\n"},
      {"no door file",
       [](const BoardBuilder& b) {
         buildBoard(b);
         // The door file's message names it with the home path in front: ".\" here.
         std::remove(b.path("KORVALE.SYS").c_str());
       },
       {},
       "Reading KORVALE.PRM\r\n.\\KORVALE.SYS Not found!\r\n"},
      // What stands where a file belongs is a file that cannot be opened; a FIFO never waits.
      {"a FIFO in the parameter file's place",
       [](const BoardBuilder& b) { replaceByFifo(b, "KORVALE.PRM"); },
       {},
       "ERROR:  Unable to open KORVALE.PRM\r\n"},
      {"a FIFO in the area file's place",
       [](const BoardBuilder& b) { replaceByFifo(b, "MSGAREA.QOR"); },
       {},
       "Reading KORVALE.PRM\r\nMSGAREA.QOR Not found!\r\n"},
      {"a FIFO in the door file's place",
       [](const BoardBuilder& b) { replaceByFifo(b, "KORVALE.SYS"); },
       {},
       "Reading KORVALE.PRM\r\n.\\KORVALE.SYS Not found!\r\n"},
      {"a directory in the door file's place",
       [](const BoardBuilder& b) {
         buildBoard(b);
         std::remove(b.path("KORVALE.SYS").c_str());
         // A directory standing where the door file belongs gets the same message as a missing
         // file.
         b.makeDirectory("KORVALE.SYS");
       },
       {},
       "Reading KORVALE.PRM\r\n.\\KORVALE.SYS Not found!\r\n"},
  };
  // A new TempDir for each case, so nothing left by one case reaches the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const BoardBuilder board(dir.path());
    c.prepare(board);
    const ProgramResult r = runPostscan(board, c.args);
    EXPECT_EQ(r.output, kPostscanOpening + c.tail);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.errors.empty()) << r.errors;
  }
}

TEST(PostscanStartup, ALongParameterFileNameIsUsedWhole) {
  TempDir dir;
  const BoardBuilder board(dir.path());
  buildBoard(board);
  // 73 characters, a slash, and 11 for KORVALE.PRM make 85, which the ASSERT below confirms.
  const std::string name = std::string(73, 'D') + "/KORVALE.PRM";
  ASSERT_EQ(name.size(), 85u);
  // The board is written with a default ParamRecord under the long name, in a subdirectory of the
  // root.
  board.writeParamFile(ParamRecord(), name);
  const ProgramResult found = runPostscan(board, {"-A", name});
  EXPECT_EQ(found.exitCode, 0);
  // The "Reading" line must carry the whole name, directly after the opening.
  EXPECT_NE(found.output.find(kPostscanOpening + "Reading " + name + "\r\n"), std::string::npos)
      << found.output;

  const std::string missing = std::string(73, 'D') + "/MISSING.PRM";
  // The option here is joined to its value in one argument, "-A" plus the path, and must still be
  // used whole.
  const ProgramResult r = runPostscan(board, {"-A" + missing});
  EXPECT_EQ(r.output, kPostscanOpening + "ERROR:  Unable to open " + missing + "\r\n");
  EXPECT_EQ(r.exitCode, 1);
}

TEST(PostscanStartup, DriveLetterHomePathIsMappedAndLookedUpWithoutCase) {
  TempDir dir;
  const BoardBuilder board(dir.path());
  buildBoard(board, "C:\\QOR\\");
  // KORVALE_DRIVE_C maps the drive letter C to the temporary directory, so "C:\QOR\" resolves to a
  // "QOR" directory inside it.
  const std::map<std::string, std::string> env{{"KORVALE_DRIVE_C", dir.path()}};
  // The qor directory does not exist yet, so the door file is reported missing under its
  // drive-letter name.
  const ProgramResult missing = runPostscan(board, {}, env);
  EXPECT_EQ(missing.output,
            kPostscanOpening + "Reading KORVALE.PRM\r\nC:\\QOR\\KORVALE.SYS Not found!\r\n");
  EXPECT_EQ(missing.exitCode, 1);

  // The door and stats files are written in lower case; the run still finds "KORVALE.SYS", so
  // names are matched without regard to case.
  board.writeDoorFile({"0", "", "Joe Caller", "Joe Caller", "", "10", "", "", "", "", "", ""},
                      "qor/korvale.sys");
  board.writeFile("qor/kvstats.qor", "stats");
  const ProgramResult found = runPostscan(board, {}, env);
  EXPECT_EQ(found.exitCode, 0);
  EXPECT_NE(found.output.find("Reading C:\\QOR\\KORVALE.SYS\r\n"), std::string::npos);
  // The stats file under the home path is gone while the root's copy remains, so only the mapped
  // home path was touched.
  EXPECT_FALSE(board.exists("qor/kvstats.qor"));
  EXPECT_TRUE(board.exists("KVSTATS.QOR"));
}

}  // namespace
}  // namespace korvale
