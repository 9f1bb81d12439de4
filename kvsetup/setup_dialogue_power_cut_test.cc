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

// The keys of one complete dialogue ("\r" is Enter), and the record they give.
const std::string kAnswers =
    "The Board\rjoe SYSOP\r2:250/7@fidonet\rn10\r11\r12\r13\r14\r15\r16\r256\r\r0\r3"
    "10\rc:\\qor\rc:\\nodelist\\\rc:\\qor\\text\rc:\\qor\\korvale.log\rnewuser\rwelcome\r"
    "logoff\rnnnnny1:396/1\r";

std::string newFile() {
  ParamRecord r;
  r.originLine = "The Board";
  r.sysopName = "Joe Sysop";
  r.zone = 2;
  r.net = 250;
  r.node = 7;
  r.domain = "fidonet";
  r.levelKillSent = 10;
  r.levelFileAttach = 11;
  r.levelReadPrivate = 12;
  r.levelPostReadOnly = 13;
  r.levelMessageHandling = 14;
  r.levelReadTextFile = 15;
  r.levelKludgeLines = 16;
  r.levelSeenBy = 256;
  r.levelCrash = 255;
  r.levelUnlistedNode = 0;
  r.logLevel = 3;
  r.inactivityMinutes = 10;
  r.homePath = "C:\\QOR\\";
  r.nodelistPath = "C:\\NODELIST\\";
  r.textPath = "C:\\QOR\\TEXT\\";
  r.logFile = "C:\\QOR\\KORVALE.LOG";
  r.newUserFile = "NEWUSER";
  r.welcomeFile = "WELCOME";
  r.logoffFile = "LOGOFF";
  r.quoteHeader = "** Quoting @F to @T";
  r.switchLetters = {'N', 'N', 'N', 'N', 'N', 'N'};
  r.optionFlags = ParamRecord::kFlagNoHandles;
  r.gatewayZone = 1;
  r.gatewayNet = 396;
  r.gatewayNode = 1;
  return paramFileBytes(r);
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
              EXPECT_TRUE(bytes == newFile() || (oldFile && bytes == kOld));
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
