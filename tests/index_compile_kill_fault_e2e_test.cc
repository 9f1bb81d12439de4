// `postscan -C` killed with SIGKILL at moments drawn from a fixed, printed seed, on a board of
// many areas and on one of a single large area: afterwards every index is either the old one
// or the complete new one, byte for byte, and a compile that is left to finish still builds
// every index. `postscan -U` killed likewise leaves each index old or new, and no temporary
// file but the one a kill between its link and its rename may leave.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/fault_process.h"
#include "tests/program_runner.h"
#include "tests/temp_dir.h"
#include "tools/board_builder.h"

namespace korvale {
namespace {

// A board of areas of message numbers, some missing; an index of other records in each.
struct BoardShape {
  const char* name;
  int areas;
  uint32_t messages;  // numbers in each area
  int kills;
  unsigned seed;  // where the kills fall
};
// Many small areas cut between areas and inside the indexes; one large area cuts inside one
// index that takes several writes.
constexpr BoardShape kManyAreas{"12 areas of 300 messages", 12, 300, 50, 20260426};
constexpr BoardShape kOneLargeArea{"one area of 12000 messages", 1, 12000, 12, 20260427};

std::string areaDirectory(int area) { return "AREA" + std::to_string(area); }
std::string indexOf(int area) { return areaDirectory(area) + "/POSTSCAN.IDX"; }

std::vector<std::string> buildBoard(const BoardBuilder& board, const BoardShape& shape) {
  std::vector<AreaRecord> areas;
  std::vector<std::string> oldIndexes;
  for (int a = 0; a < shape.areas; ++a) {
    areas.push_back(makeArea(areaDirectory(a) + "\\", "Area " + std::to_string(a)));
    for (uint32_t n = 1; n <= shape.messages; ++n) {
      if ((n + static_cast<uint32_t>(a)) % 11 == 0) continue;
      board.writeMessage(areaDirectory(a), n, "User " + std::to_string(n % 17),
                         static_cast<uint16_t>(n % 8));
    }
    std::vector<IndexRecord> old(static_cast<size_t>(a + 1) * 7, IndexRecord{"Old entry", 4});
    oldIndexes.push_back(indexBytes(old));
  }
  board.writeAreaFile(areas);
  return oldIndexes;
}

void writeIndexes(const BoardBuilder& board, const std::vector<std::string>& indexes) {
  for (size_t a = 0; a < indexes.size(); ++a)
    board.writeFile(indexOf(static_cast<int>(a)), indexes[a]);
}

std::vector<std::string> readIndexes(const BoardBuilder& board, int areas) {
  std::vector<std::string> indexes;
  for (int a = 0; a < areas; ++a) indexes.push_back(board.readFile(indexOf(a)));
  return indexes;
}

TEST(IndexCompileKill, EveryIndexIsOldOrCompleteAfterAKill) {
  for (const BoardShape& shape : {kManyAreas, kOneLargeArea}) {
    SCOPED_TRACE(testing::Message() << shape.name << ", seed " << shape.seed);
    std::printf("%s: kills placed with seed %u\n", shape.name, shape.seed);
    TempDir dir;
    BoardBuilder board(dir.path());
    const std::vector<std::string> oldIndexes = buildBoard(board, shape);
    writeIndexes(board, oldIndexes);

    // The complete new indexes, and how long a compile takes here (to spread the kills over).
    const auto start = std::chrono::steady_clock::now();
    const ProgramResult full = runProgram({"postscan", {"-C"}, dir.path(), {}, "", 120});
    const auto compileTime = std::chrono::steady_clock::now() - start;
    ASSERT_EQ(full.exitCode, 0);
    ASSERT_EQ(full.output.find("Error"), std::string::npos) << full.output;
    const std::vector<std::string> newIndexes = readIndexes(board, shape.areas);
    for (int a = 0; a < shape.areas; ++a) ASSERT_NE(newIndexes[a], oldIndexes[a]);

    std::mt19937 random(shape.seed);
    const auto spread =
        std::chrono::duration_cast<std::chrono::microseconds>(compileTime) * 11 / 10;
    std::uniform_int_distribution<long> moment(0, spread.count());
    int cutMidway = 0, killed = 0;
    for (int kill = 0; kill < shape.kills; ++kill) {
      SCOPED_TRACE(kill);
      writeIndexes(board, oldIndexes);
      FaultProcess compile("postscan", {"-C"}, dir.path(), {});
      std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
      compile.kill(SIGKILL);
      int exitCode = 0;
      ASSERT_TRUE(compile.wait(std::chrono::seconds(30), &exitCode));
      killed += exitCode == -1 ? 1 : 0;
      int renewed = 0;
      for (int a = 0; a < shape.areas; ++a) {
        const std::string index = board.readFile(indexOf(a));
        const bool isOld = index == oldIndexes[a], isNew = index == newIndexes[a];
        EXPECT_TRUE(isOld || isNew) << "area " << a << ": " << index.size() << " bytes";
        renewed += isNew ? 1 : 0;
      }
      if (renewed > 0 && renewed < shape.areas) ++cutMidway;
    }
    std::printf(
        "%d of %d compiles were killed before their end, %d between the first and the "
        "last area\n",
        killed, shape.kills, cutMidway);

    // What the kills left behind does not stand in the way of the next compile.
    writeIndexes(board, oldIndexes);
    const ProgramResult after = runProgram({"postscan", {"-C"}, dir.path(), {}, "", 120});
    EXPECT_EQ(after.exitCode, 0);
    EXPECT_EQ(after.output, full.output);
    EXPECT_EQ(readIndexes(board, shape.areas), newIndexes);
    int stray = 0;
    for (int a = 0; a < shape.areas; ++a) {
      for (const auto& entry : std::filesystem::directory_iterator(board.path(areaDirectory(a)))) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(".")) ++stray;
      }
    }
    std::printf("%d temporary files left by the kills\n", stray);
  }
}

// Temporary files of the compile in the area directories, removed when `remove` says so.
int temporaryFiles(const BoardBuilder& board, int areas, bool remove = false) {
  int count = 0;
  for (int a = 0; a < areas; ++a) {
    for (const auto& entry : std::filesystem::directory_iterator(board.path(areaDirectory(a)))) {
      if (!entry.path().filename().string().starts_with(".")) continue;
      ++count;
      if (remove) std::filesystem::remove(entry.path());
    }
  }
  return count;
}

TEST(IndexCompileSignal, NoTemporaryFileOutlivesACompileEndedBySignal) {
  TempDir dir;
  BoardBuilder board(dir.path());
  const std::vector<std::string> oldIndexes = buildBoard(board, kManyAreas);
  writeIndexes(board, oldIndexes);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(runProgram({"postscan", {"-C"}, dir.path(), {}, "", 120}).exitCode, 0);
  const auto compileTime = std::chrono::steady_clock::now() - start;
  const std::vector<std::string> newIndexes = readIndexes(board, kManyAreas.areas);

  std::mt19937 random(20261213);
  std::uniform_int_distribution<long> moment(
      0, std::chrono::duration_cast<std::chrono::microseconds>(compileTime).count());
  for (int run = 0; run < 25; ++run) {
    // Those a program can catch, and SIGKILL, which only a file without a name survives.
    const int signal = std::array{SIGTERM, SIGINT, SIGHUP, SIGPIPE, SIGKILL}[run % 5];
    SCOPED_TRACE(testing::Message() << "run " << run << ", signal " << signal);
    writeIndexes(board, oldIndexes);
    FaultProcess compile("postscan", {"-C"}, dir.path(), {});
    std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
    compile.kill(signal);
    int exitCode = 0;
    ASSERT_TRUE(compile.wait(std::chrono::seconds(30), &exitCode));
    for (int a = 0; a < kManyAreas.areas; ++a) {
      const std::string index = board.readFile(indexOf(a));
      EXPECT_TRUE(index == oldIndexes[a] || index == newIndexes[a]) << "area " << a;
    }
    if (signal != SIGKILL) {
      EXPECT_EQ(temporaryFiles(board, kManyAreas.areas), 0);
    } else {
      // Linux cannot link a file over another: between its link and its rename an index has
      // a temporary name for a moment, and a kill just then leaves that one file.
      EXPECT_LE(temporaryFiles(board, kManyAreas.areas, /*remove=*/true), 1);
    }
  }

  // `postscan -C | head -c 1`: the screen's reader goes away at the first byte.
  writeIndexes(board, oldIndexes);
  int screen[2];
  ASSERT_EQ(::pipe2(screen, O_CLOEXEC), 0);
  FaultProcess compile("postscan", {"-C"}, dir.path(), {}, -1, screen[1]);
  ::close(screen[1]);
  char first;
  ASSERT_EQ(::read(screen[0], &first, 1), 1);
  ::close(screen[0]);
  int exitCode = 0;
  ASSERT_TRUE(compile.wait(std::chrono::seconds(30), &exitCode));
  EXPECT_EQ(temporaryFiles(board, kManyAreas.areas), 0);
}

TEST(IndexUpdateKill, EveryIndexIsOldOrNewAfterAKillAndTheNextUpdateCompletesIt) {
  TempDir dir;
  BoardBuilder board(dir.path());
  buildBoard(board, kManyAreas);
  const int areas = kManyAreas.areas;
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(runProgram({"postscan", {"-C"}, dir.path(), {}, "", 120}).exitCode, 0);
  const auto compileTime = std::chrono::steady_clock::now() - start;
  const std::vector<std::string> complete = readIndexes(board, areas);
  // Each index as an earlier update left it: its first records only.
  std::vector<std::string> earlier;
  for (int a = 0; a < areas; ++a) earlier.push_back(complete[a].substr(0, 38 * 20));

  std::mt19937 random(19540426);
  const auto spread = std::chrono::duration_cast<std::chrono::microseconds>(compileTime);
  std::uniform_int_distribution<long> moment(0, spread.count());
  int cutMidway = 0;
  for (int kill = 0; kill < kManyAreas.kills / 2; ++kill) {
    SCOPED_TRACE(kill);
    writeIndexes(board, earlier);
    FaultProcess update("postscan", {"-U"}, dir.path(), {});
    std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
    update.kill(SIGKILL);
    int exitCode = 0;
    ASSERT_TRUE(update.wait(std::chrono::seconds(30), &exitCode));
    int renewed = 0;
    for (int a = 0; a < areas; ++a) {
      const std::string index = board.readFile(indexOf(a));
      EXPECT_TRUE(index == earlier[a] || index == complete[a]) << "area " << a;
      renewed += index == complete[a] ? 1 : 0;
    }
    if (renewed > 0 && renewed < areas) ++cutMidway;
    EXPECT_LE(temporaryFiles(board, areas, /*remove=*/true), 1);
    const ProgramResult next = runProgram({"postscan", {"-U"}, dir.path(), {}, "", 120});
    EXPECT_EQ(next.exitCode, 0);
    EXPECT_EQ(readIndexes(board, areas), complete);
  }
  std::printf("%d updates were killed between the first and the last area\n", cutMidway);
  EXPECT_EQ(temporaryFiles(board, areas), 0);
}

}  // namespace
}  // namespace korvale
