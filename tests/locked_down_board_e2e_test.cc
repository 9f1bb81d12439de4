// A board a sysop has locked down: its directories belong to root and take no new file, but
// the files the programs write are writable by the user who runs them (nobody here). Where
// no file can be made beside the old one, it is written in place, as DOS did.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "tests/fault_process.h"
#include "tests/keyed_run.h"
#include "tests/postscan_opening.h"
#include "tests/program_runner.h"
#include "tests/temp_dir.h"
#include "text/format.h"
#include "tools/board_builder.h"

namespace korvale {
namespace {

// Every directory of the board root's and not writable by others; the named files writable
// by all.
void lockDown(const BoardBuilder& board, const std::vector<std::string>& writable) {
  EXPECT_EQ(::chmod(board.root().c_str(), 0755), 0);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(board.root())) {
    const mode_t mode = entry.is_directory() ? 0755 : 0644;
    EXPECT_EQ(::chmod(entry.path().c_str(), mode), 0) << entry.path();
  }
  for (const std::string& name : writable) {
    EXPECT_EQ(::chmod(board.path(name).c_str(), 0666), 0) << name;
  }
}

std::vector<std::string> namesIn(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(LockedDownBoard, SetupWritesTheParameterFileInPlace) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as another user";
  TempDir dir;
  const BoardBuilder board(dir.path());
  board.writeFile("KORVALE.PRM", std::string(998, 'x'));
  lockDown(board, {"KORVALE.PRM"});
  const ProgramResult r =
      runProgramAsNobody({"kvsetup", {}, dir.path(), {}, "y" + kSetupDefaultKeys, 30});
  EXPECT_TRUE(r.output.ends_with("Writing file to disk\n\nKORVALE.PRM file created!\n\n"))
      << r.output.substr(r.output.size() > 200 ? r.output.size() - 200 : 0);
  EXPECT_EQ(r.exitCode, 0);
  const std::string file = board.readFile("KORVALE.PRM");
  ASSERT_EQ(file.size(), 998u);
  EXPECT_EQ(file.substr(0, 9), std::string("My Board\0", 9));
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"KORVALE.PRM"});
}

TEST(LockedDownBoard, CompileWritesAWritableIndexInPlaceAndKnowsFirstWhenItCannot) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as another user";
  TempDir dir;
  const BoardBuilder board(dir.path());
  board.writeAreaFile({makeArea("OPEN\\", "Writable index"), makeArea("SHUT\\", "No index")});
  board.writeMessage("OPEN", 1, "First", 0);
  board.writeMessage("OPEN", 2, "Second", MessageHeader::kPrivate);
  board.writeIndex("OPEN", std::vector<IndexRecord>(5, {"Stale", 0}));
  board.writeMessage("SHUT", 1, "Someone", 0);
  lockDown(board, {"MSGAREA.QOR", "OPEN/POSTSCAN.IDX"});
  const ProgramResult r = runProgramAsNobody({"postscan", {"-C"}, dir.path(), {}, "", 30});
  // The area whose index can be made nowhere gets the error line alone.
  EXPECT_EQ(r.output,
            kPostscanOpening + "Compiling area    0 (Writable index) High Message #    2\r\n" +
                "Error creating index in area    1 (No index)\r\n" + "All indexes compiled\r\n");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(board.readFile("OPEN/POSTSCAN.IDX"),
            indexBytes({{"First", 0}, {"Second", MessageHeader::kPrivate}}));
  EXPECT_EQ(namesIn(board.path("OPEN")),
            (std::vector<std::string>{"1.MSG", "2.MSG", "POSTSCAN.IDX"}));
  EXPECT_EQ(namesIn(board.path("SHUT")), std::vector<std::string>{"1.MSG"});
}

// Killed while it writes an index in place, a compile leaves old records where new ones were
// not yet written, never an index cut short: record n stands for message n either way. strace
// sends the signal as the second block of records is written, so the kill falls in the
// middle of the write every time, however busy the machine.
TEST(LockedDownBoard, ACompileKilledWhileWritingInPlaceLeavesNoIndexCutShort) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as another user";
  if (std::system("command -v strace >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace is missing";
  constexpr uint32_t kMessages = 6000;  // four blocks of records
  constexpr size_t kOldRecords = 8000;
  TempDir dir;
  const BoardBuilder board(dir.path());
  board.writeAreaFile({makeArea("OPEN\\", "Writable index")});
  std::vector<IndexRecord> fresh;
  for (uint32_t n = 1; n <= kMessages; ++n) {
    fresh.push_back({"User " + std::to_string(n % 17), 0});
    board.writeMessage("OPEN", n, fresh.back().toUserName, 0);
  }
  const std::string old = indexBytes(std::vector<IndexRecord>(kOldRecords, {"Stale", 0}));
  const std::string complete = indexBytes(fresh);
  board.writeFile("OPEN/POSTSCAN.IDX", old);
  lockDown(board, {"MSGAREA.QOR", "OPEN/POSTSCAN.IDX"});

  // The sanitizers' leak check cannot run under ptrace.
  FaultProcess compile("/usr/bin/strace",
                       {"-qq", "-o", "/dev/null", "-e", "trace=pwrite64", "-e",
                        "inject=pwrite64:signal=SIGTERM:when=2", "/usr/bin/setpriv",
                        "--reuid=nobody", "--regid=nogroup", "--clear-groups",
                        programPath("postscan"), "-C"},
                       dir.path(), {{"ASAN_OPTIONS", "detect_leaks=0"}});
  int exitCode = 0;
  ASSERT_TRUE(compile.wait(std::chrono::seconds(30), &exitCode));
  EXPECT_EQ(exitCode, -1) << "the compile was not ended by the signal";

  const std::string after = board.readFile("OPEN/POSTSCAN.IDX");
  ASSERT_EQ(after.size(), old.size());
  size_t written = 0;
  for (size_t at = 0; at < after.size(); at += IndexRecord::kSize) {
    const std::string record = after.substr(at, IndexRecord::kSize);
    if (at < complete.size() && record == complete.substr(at, IndexRecord::kSize)) {
      ++written;
      continue;
    }
    ASSERT_EQ(record, old.substr(at, IndexRecord::kSize)) << "record " << at / IndexRecord::kSize + 1;
  }
  EXPECT_GT(written, 0u);
  EXPECT_LT(written, fresh.size());
  EXPECT_EQ(namesIn(board.path("OPEN")).size(), kMessages + 1);
}

}  // namespace
}  // namespace korvale
