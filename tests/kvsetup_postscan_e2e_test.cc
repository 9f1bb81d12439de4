// A parameter file written by KVSETUP is the one POSTSCAN reads.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/keyed_run.h"
#include "tests/postscan_opening.h"
#include "tests/program_runner.h"
#include "tests/temp_dir.h"
#include "tools/board_builder.h"

namespace korvale {
namespace {

// A dialogue for a point 2:250/1.7 whose board lives at homePath.
std::string keysFor(const std::string& homePath) {
  return "My Board\rjoe sysop\r2:250/7@fidonet\ry250/1\r" + std::string(10, '\r') + "5" + "\r" +
         homePath + "\r\r\r" + "\r\r\r\r" + "nnnnn" + "n";
}

TEST(KvsetupThenPostscan, PostscanLooksForTheDoorFileInTheTypedHomePath) {
  TempDir dir;
  const BoardBuilder board(dir.path());
  // POSTSCAN changes the typed path to upper case and adds KORVALE.SYS. That directory does not
  // exist, so it stops with exit code 1.
  const ProgramResult setup = runWithKeys("kvsetup", dir.path(), keysFor("c:\\qor\\board"));
  ASSERT_EQ(setup.exitCode, 0) << setup.output;
  board.writeAreaFile({makeArea("MSGS\\", "General")});

  // With no arguments, POSTSCAN reads the KORVALE.PRM that the setup run wrote.
  const ProgramResult r = runWithKeys("postscan", dir.path(), "");
  EXPECT_EQ(r.output,
            kPostscanOpening + "Reading KORVALE.PRM\r\nC:\\QOR\\BOARD\\KORVALE.SYS Not found!\r\n");
  EXPECT_EQ(r.exitCode, 1);
}

TEST(KvsetupThenPostscan, PostscanShowsTheTypedPointAddress) {
  TempDir dir;
  const BoardBuilder board(dir.path());
  // The home path ".\\" makes POSTSCAN look for KORVALE.SYS in the board directory, where
  // writeDoorFile puts it.
  const ProgramResult setup = runWithKeys("kvsetup", dir.path(), keysFor(".\\"));
  ASSERT_EQ(setup.exitCode, 0) << setup.output;
  board.writeAreaFile({makeArea("MSGS\\", "General")});
  board.writeDoorFile({"0", "", "JOE CALLER", "Joe Caller", "", "50", "", "", "", "", "AB", "QRX"});

  const ProgramResult r = runWithKeys("postscan", dir.path(), "");
  EXPECT_NE(r.output.find("Reading .\\KORVALE.SYS\r\n"), std::string::npos) << r.output;
  // The point address shown comes only from what was typed into KVSETUP.
  EXPECT_NE(r.output.find("Matrix Address: 2:250/1.7\r\n"), std::string::npos) << r.output;
}

}  // namespace
}  // namespace korvale
