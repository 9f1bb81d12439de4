// Setup when the disk misbehaves.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "kvsetup/setup_dialogue.h"
#include "records/param_record.h"
#include "tests/fake_console.h"
#include "tests/virtual_disk.h"

namespace korvale {
namespace {

// The keys of a complete dialogue without a point address or a gateway.
const std::string kAnswers =
    "The Board\rjoe sysop\r2:250/7\rn" + std::string(10, '\r') +
    "310\rc:\\qor\rc:\\nodelist\rc:\\text\rc:\\qor\\log\rnew\rwelcome\rbye\rnnnnnn";

// The outcome of one setup run: its exit code, plus the console holding its output and any keys
// left unread.
struct SetupRun {
  int exitCode = -1;
  FakeConsole console;
};

// The keys are queued before runKvsetup starts, so when they run out setup sees the end of its
// input.
SetupRun runSetup(VirtualDisk& disk, const std::string& keys,
                  const std::vector<std::string>& arguments = {}) {
  DosFiles files(disk, DriveMap());
  SetupRun run;
  for (const char c : keys) run.console.keys.push_back(static_cast<unsigned char>(c));
  SetupHost host{files, run.console};
  run.exitCode = runKvsetup(arguments, host);
  return run;
}

// Each case sets how many bytes the disk accepts before it is full, from none up to 997, and
// whether the write that hits the limit is cut short or fails outright. Either way, setup must
// report the write failure and leave no file behind.
TEST(SetupFault, DiskFullDuringTheWriteLeavesNoFile) {
  const struct {
    size_t budget;
    bool shortWrite;
  } cases[] = {{0, false}, {0, true}, {500, false}, {500, true}, {997, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.budget << (c.shortWrite ? " short" : " failed"));
    VirtualDisk disk;
    disk.failWritesAfter(c.budget);
    disk.writeShortWhenFull(c.shortWrite);
    const SetupRun run = runSetup(disk, kAnswers);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.console.output.ends_with(
        "Writing file to disk\n\nCould not write KORVALE.PRM.  All setup is lost!\n\n"))
        << run.console.output;
    // Neither the file nor the half-written temporary one is left behind.
    EXPECT_TRUE(disk.filePaths().empty());
  }
}

TEST(SetupFault, DiskFullDuringARebuildLosesOnlyWhatTheSysopGaveUp) {
  VirtualDisk disk;
  disk.addFile("KORVALE.PRM", std::string(998, 'o'));
  disk.addFile("OTHER.DAT", "kept");
  disk.failWritesAfter(400);
  disk.writeShortWhenFull(true);
  const SetupRun run = runSetup(disk, "y" + kAnswers);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.console.output.ends_with("All setup is lost!\n\n"));
  EXPECT_EQ(disk.filePaths(), std::vector<std::string>{"OTHER.DAT"});
}

// Whether opening fails with EACCES or EIO, setup gives up before deleting anything, so the old
// file stays unchanged and no other file appears.
TEST(SetupFault, AFileThatCannotBeOpenedIsNeverDeleted) {
  for (const int error : {EACCES, EIO}) {
    SCOPED_TRACE(error);
    VirtualDisk disk;
    disk.addFile("KORVALE.PRM", std::string(998, 'o'));
    disk.failOpens("KORVALE.PRM", error);
    const SetupRun run = runSetup(disk, kAnswers);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(
        run.console.output.ends_with("Could not open KORVALE.PRM.  All setup is lost!\n\n"));
    EXPECT_EQ(disk.contents("KORVALE.PRM"), std::string(998, 'o'));
    EXPECT_EQ(disk.filePaths().size(), 1u);
  }
}

// A rename that fails is reported as a failure to open the file, and the temporary file is removed
// as well.
TEST(SetupFault, AFailedRenameLeavesNoFile) {
  VirtualDisk disk;
  disk.failRenames("KORVALE.PRM");
  const SetupRun run = runSetup(disk, kAnswers);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.console.output.ends_with("Could not open KORVALE.PRM.  All setup is lost!\n\n"));
  EXPECT_TRUE(disk.filePaths().empty());
}

}  // namespace
}  // namespace korvale
