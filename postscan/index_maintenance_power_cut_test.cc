// Index maintenance (-C and -U) against a power cut at each change it makes to the disk, on a
// disk that makes unnamed files (ext4) and on one that cannot: every index is the old one or
// the whole new one, and the next run completes them all.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "postscan/index_maintenance.h"
#include "tests/maintenance_run.h"
#include "tests/power_cuts.h"
#include "tests/virtual_disk.h"
#include "tools/board_builder.h"

namespace korvale {
namespace {

constexpr int64_t kSecond = 1000 * 1000 * 1000;

// An area with an index that lacks the messages tossed since, one with no index yet, and one
// whose messages are all gone, with the index of the last ones.
const char kStaleIndex[] = "AREA0/POSTSCAN.IDX";
const char kNoIndex[] = "AREA1/POSTSCAN.IDX";
const char kEmptyArea[] = "AREA2/POSTSCAN.IDX";

std::string staleIndex() { return indexBytes({{"Alice", 0}, {"", 0}, {"Carol", 2}}); }
std::string emptyAreasIndex() { return indexBytes({{"Gone", 0}}); }

void addBoard(VirtualDisk& disk, bool unnamedFiles) {
  if (unnamedFiles) disk.makeUnnamedFiles();
  disk.addFile("MSGAREA.QOR",
               areaFileBytes({makeArea("AREA0\\", "First"), makeArea("AREA1\\", "Second"),
                              makeArea("AREA2\\", "Third")}));
  disk.addFile("AREA0/1.MSG", messageBytes("Alice", 0));
  disk.addFile("AREA0/3.MSG", messageBytes("Carol", 2));
  disk.addFile(kStaleIndex, staleIndex());
  disk.advanceClock(10 * kSecond);
  disk.addFile("AREA0/4.MSG", messageBytes("Dave", 1));
  disk.addFile("AREA0/6.MSG", messageBytes("Frank", 0x0101));
  disk.addFile("AREA1/2.MSG", messageBytes("Bob", 0));
  disk.addFile(kEmptyArea, emptyAreasIndex());
  disk.advanceClock(10 * kSecond);
}

// The indexes a run makes of the board, from the index format.
std::string newIndex(std::string_view path) {
  if (path == kStaleIndex) {
    return indexBytes({{"Alice", 0}, {}, {"Carol", 2}, {"Dave", 1}, {}, {"Frank", 0x0101}});
  }
  return indexBytes({{}, {"Bob", 0}});
}

const std::vector<std::string> kBoardFiles = {"AREA0/1.MSG", "AREA0/3.MSG", "AREA0/4.MSG",
                                              "AREA0/6.MSG", "AREA1/2.MSG", "MSGAREA.QOR"};

// The files that are neither the board's messages and area file nor its indexes: at most the
// temporary file of the index being written when the power went.
std::vector<std::string> strayFiles(VirtualDisk& disk) {
  std::vector<std::string> stray;
  for (const std::string& path : disk.filePaths()) {
    if (path != kStaleIndex && path != kNoIndex && path != kEmptyArea &&
        std::find(kBoardFiles.begin(), kBoardFiles.end(), path) == kBoardFiles.end()) {
      stray.push_back(path);
    }
  }
  return stray;
}

void expectEveryIndexOldOrNew(VirtualDisk& disk) {
  for (const std::string& path : kBoardFiles) EXPECT_TRUE(disk.has(path)) << path;
  const std::string stale = disk.contents(kStaleIndex);
  EXPECT_TRUE(stale == staleIndex() || stale == newIndex(kStaleIndex)) << kStaleIndex;
  EXPECT_TRUE(!disk.has(kNoIndex) || disk.contents(kNoIndex) == newIndex(kNoIndex)) << kNoIndex;
  EXPECT_TRUE(!disk.has(kEmptyArea) || disk.contents(kEmptyArea) == emptyAreasIndex())
      << kEmptyArea;
}

// Also the index of an area whose messages are gone: its removal is on the disk too.
void expectEveryIndexNew(VirtualDisk& disk) {
  EXPECT_EQ(disk.contents(kStaleIndex), newIndex(kStaleIndex));
  EXPECT_EQ(disk.contents(kNoIndex), newIndex(kNoIndex));
  EXPECT_FALSE(disk.has(kEmptyArea));
}

TEST(MaintenancePowerCut, EveryIndexIsOldOrNewAndTheNextRunCompletesThem) {
  for (const bool unnamedFiles : {false, true}) {
    for (const bool compile : {true, false}) {
      SCOPED_TRACE(testing::Message() << (compile ? "-C" : "-U")
                                      << (unnamedFiles ? ", unnamed files" : ", named files"));
      forEachPowerCut([&](VirtualDisk& disk) { addBoard(disk, unnamedFiles); },
                      [&](VirtualDisk& disk) { maintain(disk, compile); },
                      [&](VirtualDisk& disk, const PowerCut& cut) {
                        expectEveryIndexOldOrNew(disk);
                        const std::vector<std::string> stray = strayFiles(disk);
                        if (cut.afterTheRun()) expectEveryIndexNew(disk);
                        if (cut.afterTheRun() || cut.entries == UnsyncedEntries::kUndone) {
                          EXPECT_EQ(stray, std::vector<std::string>{});
                        }
                        ASSERT_LE(stray.size(), 1u);
                        for (const std::string& path : stray) {
                          EXPECT_TRUE(path.starts_with("AREA0/.POSTSCAN.IDX.") ||
                                      path.starts_with("AREA1/.POSTSCAN.IDX."))
                              << path;
                          EXPECT_TRUE(path.ends_with(".new")) << path;
                        }
                        // The next run, on the disk as the cut left it.
                        disk.advanceClock(10 * kSecond);
                        const MaintenanceRun next = maintain(disk, compile);
                        EXPECT_EQ(next.exitCode, 0);
                        EXPECT_EQ(next.output.find("Error"), std::string::npos) << next.output;
                        expectEveryIndexNew(disk);
                        EXPECT_EQ(strayFiles(disk), stray);
                      });
    }
  }
}

}  // namespace
}  // namespace korvale
