// A replacement's temporary file made under its name at once (where the file system gives no
// file without a name: FUSE, FAT, a chroot without /proc), with a signal that ends the run
// arriving just as that file is created: the file is removed all the same. strace puts the
// signal there, every time: the first run finds which open creates the file, the second
// sends SIGTERM as that open returns.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/keyed_run.h"
#include "tests/program_runner.h"
#include "tests/temp_dir.h"
#include "tools/board_builder.h"

namespace korvale {
namespace {

bool straceAvailable() { return std::system("command -v strace >/dev/null 2>&1") == 0; }

// strace's arguments to run the program hiding /proc/self/fd from it (so that it cannot name
// a file made without a name), logging its opens to logPath, and, when signalAt is not 0,
// sending SIGTERM as its openat number signalAt (from 1) returns.
std::vector<std::string> straceArguments(const std::string& logPath, int signalAt,
                                         const std::string& program,
                                         const std::vector<std::string>& programArguments) {
  std::vector<std::string> arguments{
      "-qq", "-o", logPath, "-e", "trace=openat,access", "-e", "inject=access:error=ENOENT"};
  if (signalAt != 0) {
    arguments.push_back("-e");
    arguments.push_back("inject=openat:signal=SIGTERM:when=" + std::to_string(signalAt));
  }
  arguments.push_back(programPath(program));
  arguments.insert(arguments.end(), programArguments.begin(), programArguments.end());
  return arguments;
}

// The sanitizers' leak check cannot run under ptrace; it is left out of the traced runs.
const std::map<std::string, std::string> kUntraceable{{"ASAN_OPTIONS", "detect_leaks=0"}};

// Which openat of the log (from 1) creates a file that must not exist yet; 0 when none does.
int exclusiveCreate(const std::string& log) {
  std::istringstream lines(log);
  int count = 0;
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with("openat(")) continue;
    ++count;
    if (line.find("O_EXCL") != std::string::npos) return count;
  }
  return 0;
}

// Every name in the directory and below it, relative, in order.
std::vector<std::string> namesBelow(const std::string& root) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    names.push_back(std::filesystem::relative(entry.path(), root).string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(TemporaryFileSignal, ASignalAsTheTemporaryFileIsCreatedStillRemovesIt) {
  if (!straceAvailable()) GTEST_SKIP() << "strace is missing";
  const struct {
    const char* name;
    std::string program;
    std::vector<std::string> arguments;
    std::string keys;
    std::vector<std::string> namesAfter;
  } cases[] = {
      {"postscan -C",
       "postscan",
       {"-C"},
       "",
       {"KORVALE.PRM", "MSGAREA.QOR", "MSGS", "MSGS/1.MSG", "MSGS/POSTSCAN.IDX"}},
      // The rebuild deletes the old parameter file before the new one is made.
      {"kvsetup",
       "kvsetup",
       {},
       "y" + kSetupDefaultKeys,
       {"MSGAREA.QOR", "MSGS", "MSGS/1.MSG", "MSGS/POSTSCAN.IDX"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const BoardBuilder board(dir.path());
    board.writeParamFile(ParamRecord{});
    board.writeAreaFile({makeArea("MSGS\\", "Area")});
    board.writeMessage("MSGS", 1, "Someone", 0);
    const std::string oldIndex = indexBytes({{"Old", 0}, {"Old", 0}});
    board.writeIndex("MSGS", {{"Old", 0}, {"Old", 0}});
    TempDir logs;
    const std::string log = logs.path() + "/opens";

    const ProgramResult traced =
        runWithKeys("/usr/bin/strace", dir.path(), c.keys,
                    straceArguments(log, 0, c.program, c.arguments), kUntraceable);
    ASSERT_EQ(traced.exitCode, 0) << traced.errors;
    const int create = exclusiveCreate(BoardBuilder(logs.path()).readFile("opens"));
    ASSERT_GT(create, 0) << "no temporary file was made under a name";

    board.writeParamFile(ParamRecord{});
    board.writeIndex("MSGS", {{"Old", 0}, {"Old", 0}});
    const ProgramResult killed =
        runWithKeys("/usr/bin/strace", dir.path(), c.keys,
                    straceArguments(log, create, c.program, c.arguments), kUntraceable);
    EXPECT_EQ(killed.exitCode, -1) << "not ended by the signal: " << killed.output;
    EXPECT_EQ(namesBelow(dir.path()), c.namesAfter);
    EXPECT_EQ(board.readFile("MSGS/POSTSCAN.IDX"), oldIndex);
  }
}

}  // namespace
}  // namespace korvale
