// `postscan -U` (and now and then -C) running over and over while messages arrive, and 200
// searches running at the same time: every search shows exactly what a search shows over one
// of the states the index passed through, never a mixture or a torn record.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/program_runner.h"
#include "tests/temp_dir.h"
#include "tools/board_builder.h"

namespace korvale {
namespace {

constexpr uint32_t kFirstMessages = 30;
constexpr int kBatches = 20;
constexpr uint32_t kBatchSize = 5;
constexpr int kSearches = 200;

// Every third message is for the caller, some of them private or received.
void writeMessage(const BoardBuilder& board, uint32_t n) {
  board.writeMessage("MAIL", n, n % 3 == 0 ? "Joe Caller" : "Somebody Else",
                     static_cast<uint16_t>(n % 5 == 0 ? 0x0001 : 0));
}

void writeBoard(const BoardBuilder& board) {
  ParamRecord params;
  params.zone = 2;
  params.net = 250;
  params.node = 1;
  board.writeParamFile(params);
  board.writeAreaFile({makeArea("MAIL\\", "Growing area")});
  board.writeDoorFile({"0", "", "JOE CALLER", "Joe Caller", "", "50", "", "", "", "", "A", "QRX"});
  board.makeDirectory("MAIL");
}

ProgramResult search(const std::string& directory) {
  return runProgram({"postscan", {}, directory, {}, "", 60});
}

TEST(IndexUpdateWhileSearching, EverySearchSeesOneStateOfTheIndex) {
  TempDir dir;
  BoardBuilder board(dir.path());
  writeBoard(board);
  for (uint32_t n = 1; n <= kFirstMessages; ++n) writeMessage(board, n);
  ASSERT_EQ(runProgram({"postscan", {"-C"}, dir.path(), {}, "", 60}).exitCode, 0);

  std::atomic<int> searchesDone{0};
  std::atomic<bool> maintenanceFailed{false};
  std::thread maintenance([&] {
    for (int batch = 0; batch < kBatches; ++batch) {
      while (searchesDone < batch * kSearches / kBatches) std::this_thread::yield();
      const uint32_t first = kFirstMessages + static_cast<uint32_t>(batch) * kBatchSize + 1;
      for (uint32_t n = first; n < first + kBatchSize; ++n) writeMessage(board, n);
      const char* option = batch % 4 == 3 ? "-C" : "-U";
      if (runProgram({"postscan", {option}, dir.path(), {}, "", 60}).exitCode != 0) {
        maintenanceFailed = true;
      }
    }
  });
  std::map<std::string, int> outputs;  // each distinct output and how often it was seen
  for (int i = 0; i < kSearches; ++i) {
    const ProgramResult r = search(dir.path());
    EXPECT_EQ(r.exitCode, 0);
    ++outputs[r.output];
    ++searchesDone;
  }
  maintenance.join();
  EXPECT_FALSE(maintenanceFailed);

  // The search over each state the index can have been in: its first r records, for every r
  // from the first compile to the last update.
  const std::string final = board.readFile("MAIL/POSTSCAN.IDX");
  const uint32_t last = kFirstMessages + kBatches * kBatchSize;
  ASSERT_EQ(final.size(), size_t{last} * 38);
  TempDir stateDir;
  BoardBuilder state(stateDir.path());
  writeBoard(state);
  std::set<std::string> expected;
  for (uint32_t records = kFirstMessages; records <= last; ++records) {
    state.writeFile("MAIL/POSTSCAN.IDX", final.substr(0, size_t{records} * 38));
    expected.insert(search(stateDir.path()).output);
  }
  for (const auto& [output, times] : outputs) {
    EXPECT_EQ(expected.count(output), 1u) << times << " searches showed:\n" << output;
  }
  std::printf("%zu different outputs among %d searches\n", outputs.size(), kSearches);
}

}  // namespace
}  // namespace korvale
