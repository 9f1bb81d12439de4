// Setup's write of the parameter file against a power cut at each change it makes to the disk,
// on a disk that makes unnamed files (ext4) and on one that cannot: the file is the old one,
// gone (the sysop agreed to delete it) or the whole new one, and the next setup writes it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kvsetup/setup_dialogue.h"
#include "records/param_record.h"
#include "tests/fake_console.h"
#include "tests/power_cuts.h"
#include "tests/virtual_disk.h"
#include "tools/board_builder.h"

namespace korvale {
namespace {

const char kParamFile[] = "KORVALE.PRM";
const std::string kOld(998, 'o');

// The keys of one complete dialogue ("\r" is Enter), and the file they give.
const std::string kAnswers =
    "My Board\rann SYSOP\r1:234/5@fidonet\rn20\r21\r22\r23\r24\r25\r26\r27\r28\r29\r2"
    "15\rd:\\bbs\rd:\\nodes\\\rd:\\bbs\\text\rd:\\bbs\\bbs.log\rhello\rwelcome\rbye\r"
    "nnnnnn";

std::string newFile() {
  return paramFileBytes({.originLine = "My Board",
                         .sysopName = "Ann Sysop",
                         .zone = 1,
                         .net = 234,
                         .node = 5,
                         .levelKillSent = 20,
                         .levelFileAttach = 21,
                         .levelReadPrivate = 22,
                         .levelPostReadOnly = 23,
                         .levelMessageHandling = 24,
                         .levelReadTextFile = 25,
                         .levelKludgeLines = 26,
                         .levelSeenBy = 27,
                         .logLevel = 2,
                         .inactivityMinutes = 15,
                         .homePath = "D:\\BBS\\",
                         .logFile = "D:\\BBS\\BBS.LOG",
                         .nodelistPath = "D:\\NODES\\",
                         .textPath = "D:\\BBS\\TEXT\\",
                         .quoteHeader = "** Quoting @F to @T",
                         .newUserFile = "HELLO",
                         .welcomeFile = "WELCOME",
                         .logoffFile = "BYE",
                         .levelCrash = 28,
                         .levelUnlistedNode = 29,
                         .switchLetters = {'N', 'N', 'N', 'N', 'N', 'N'},
                         .domain = "fidonet",
                         .optionFlags = ParamRecord::kFlagNoHandles});
}

// Setup run to its end on the disk: the sysop rebuilds a file that is there.
int runSetup(VirtualDisk& disk) {
  DosFiles files(disk, DriveMap());
  FakeConsole console;
  const std::string keys = (disk.has(kParamFile) ? "y" : "") + kAnswers;
  for (const char c : keys) console.keys.push_back(static_cast<unsigned char>(c));
  SetupHost host{files, console};
  return runKvsetup({}, host);
}

std::vector<std::string> strayFiles(VirtualDisk& disk) {
  std::vector<std::string> stray;
  for (const std::string& path : disk.filePaths()) {
    if (path != kParamFile && path != "OTHER.DAT") stray.push_back(path);
  }
  return stray;
}

TEST(SetupPowerCut, TheFileIsOldGoneOrWholeAndTheNextSetupWritesIt) {
  for (const bool unnamedFiles : {false, true}) {
    for (const bool oldFile : {false, true}) {
      SCOPED_TRACE(testing::Message() << (oldFile ? "rebuilt" : "made new")
                                      << (unnamedFiles ? ", unnamed files" : ", named files"));
      const auto prepare = [&](VirtualDisk& disk) {
        if (unnamedFiles) disk.makeUnnamedFiles();
        disk.addFile("OTHER.DAT", "other");
        if (oldFile) {
          disk.addFile(kParamFile, kOld);
          disk.setAttributes(kParamFile, 0664, 1000, 50);
        }
      };
      forEachPowerCut(
          prepare, [](VirtualDisk& disk) { runSetup(disk); },
          [&](VirtualDisk& disk, const PowerCut& cut) {
            EXPECT_EQ(disk.contents("OTHER.DAT"), "other");
            if (disk.has(kParamFile)) {
              const std::string bytes = disk.contents(kParamFile);
              EXPECT_TRUE(bytes == newFile() || (oldFile && bytes == kOld))
                  << "holds " << bytes.size() << " bytes";
              // The new file is made as the deleted one was.
              const HostEntry entry = disk.stat(kParamFile);
              EXPECT_EQ(entry.mode, oldFile ? 0664u : 0666u);
              EXPECT_EQ(entry.owner, oldFile ? 1000u : 0u);
              EXPECT_EQ(entry.group, oldFile ? 50u : 0u);
            }
            const std::vector<std::string> stray = strayFiles(disk);
            if (cut.afterTheRun()) {
              EXPECT_EQ(disk.contents(kParamFile), newFile());
            }
            if (cut.afterTheRun() || cut.entries == UnsyncedEntries::kUndone) {
              EXPECT_EQ(stray, std::vector<std::string>{});
            }
            ASSERT_LE(stray.size(), 1u);
            for (const std::string& path : stray) {
              EXPECT_TRUE(path.starts_with(".KORVALE.PRM.") && path.ends_with(".new")) << path;
            }
            // The next setup, on the disk as the cut left it.
            EXPECT_EQ(runSetup(disk), 0);
            EXPECT_EQ(disk.contents(kParamFile), newFile());
            EXPECT_EQ(strayFiles(disk), stray);
          });
    }
  }
}

}  // namespace
}  // namespace korvale
