// A replacement file against a power cut at each change it makes to the disk, and against a
// failure on its way, on a disk that makes unnamed files (ext4) and on one that cannot.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dos/dos_files.h"
#include "tests/power_cuts.h"
#include "tests/virtual_disk.h"

namespace korvale {
namespace {

const char kTarget[] = "MSGS/POSTSCAN.IDX";
const char kOld[] = "old index";
const char kNew[] = "new contents";

enum class Fault { kNone, kWrite, kSync, kLink, kRename };

struct Case {
  const char* name;
  bool unnamedFiles;
  bool oldFile;
  Fault fault;
};

void prepare(VirtualDisk& disk, const Case& c) {
  if (c.unnamedFiles) disk.makeUnnamedFiles();
  disk.addFile("MSGS/OTHER.DAT", "other");
  if (c.oldFile) {
    disk.addFile(kTarget, kOld);
    disk.setAttributes(kTarget, 02640, 1000, 50);
  }
  switch (c.fault) {
    case Fault::kNone:
      break;
    case Fault::kWrite:
      disk.failWritesAfter(4);
      break;
    case Fault::kSync:
      disk.failSyncs();
      break;
    case Fault::kLink:
      disk.failLinks("MSGS/.POSTSCAN.IDX.");
      break;
    case Fault::kRename:
      disk.failRenames(kTarget);
      break;
  }
}

// Writes the new file in two parts and commits it; whether it went through.
bool replace(VirtualDisk& disk) {
  DosFiles files(disk, DriveMap());
  DosFiles::Replacement r = files.createReplacement("MSGS\\POSTSCAN.IDX");
  if (r.file == nullptr) return false;
  if (!r.file->writeAt(0, kNew, 4) || !r.file->writeAt(4, kNew + 4, sizeof kNew - 5)) {
    files.discard(&r);
    return false;
  }
  return files.commit(&r);
}

bool isTemporaryName(const std::string& path) {
  return path.starts_with("MSGS/.POSTSCAN.IDX.") && path.ends_with(".new");
}

// The files besides the target and its neighbour.
std::vector<std::string> strayFiles(VirtualDisk& disk) {
  std::vector<std::string> stray;
  for (const std::string& path : disk.filePaths()) {
    if (path != kTarget && path != "MSGS/OTHER.DAT") stray.push_back(path);
  }
  return stray;
}

// The old file or the whole new one, which has the old one's mode, owner and group (a file
// made new has what the run gives it); the neighbour untouched.
void expectOldOrNew(VirtualDisk& disk, const Case& c) {
  EXPECT_EQ(disk.contents("MSGS/OTHER.DAT"), "other");
  const HostEntry target = disk.stat(kTarget);
  if (!target.exists) {
    EXPECT_FALSE(c.oldFile) << "the old file is lost";
    return;
  }
  const std::string bytes = disk.contents(kTarget);
  EXPECT_TRUE(bytes == kNew || (c.oldFile && bytes == kOld)) << "holds \"" << bytes << '"';
  EXPECT_EQ(target.mode, c.oldFile ? 02640u : 0666u);
  EXPECT_EQ(target.owner, c.oldFile ? 1000u : 0u);
  EXPECT_EQ(target.group, c.oldFile ? 50u : 0u);
}

const Case kCases[] = {
    {"named temporary file", false, true, Fault::kNone},
    {"named temporary file, no old file", false, false, Fault::kNone},
    {"named, write fails", false, true, Fault::kWrite},
    {"named, sync fails", false, true, Fault::kSync},
    {"named, rename fails", false, true, Fault::kRename},
    {"unnamed file", true, true, Fault::kNone},
    {"unnamed file, no old file", true, false, Fault::kNone},
    {"unnamed, write fails", true, true, Fault::kWrite},
    {"unnamed, sync fails", true, true, Fault::kSync},
    {"unnamed, link fails", true, true, Fault::kLink},
    {"unnamed, rename fails", true, true, Fault::kRename},
};

TEST(ReplacementFailure, TheOldFileStaysWholeAndNothingIsLeft) {
  for (const Case& c : kCases) {
    if (c.fault == Fault::kNone) continue;
    SCOPED_TRACE(c.name);
    VirtualDisk disk;
    prepare(disk, c);
    EXPECT_FALSE(replace(disk));
    EXPECT_EQ(disk.contents(kTarget), kOld);
    expectOldOrNew(disk, c);
    EXPECT_EQ(strayFiles(disk), std::vector<std::string>{});
  }
}

// A power cut leaves the old file or the whole new one under the name, never a part, and once
// the replacement is done, the new one. The temporary file can be left only where the cut
// kept its name and lost its rename; the next replacement goes through beside it.
TEST(ReplacementPowerCut, LeavesTheOldFileOrTheWholeNewOne) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    forEachPowerCut([&](VirtualDisk& disk) { prepare(disk, c); },
                    [](VirtualDisk& disk) { replace(disk); },
                    [&](VirtualDisk& disk, const PowerCut& cut) {
                      expectOldOrNew(disk, c);
                      const std::vector<std::string> stray = strayFiles(disk);
                      if (cut.afterTheRun()) {
                        EXPECT_EQ(disk.stat(kTarget).exists, c.oldFile || c.fault == Fault::kNone);
                        EXPECT_EQ(disk.contents(kTarget), c.fault == Fault::kNone ? kNew : kOld);
                      }
                      if (cut.afterTheRun() || cut.entries == UnsyncedEntries::kUndone) {
                        EXPECT_EQ(stray, std::vector<std::string>{});
                      }
                      EXPECT_LE(stray.size(), 1u);
                      for (const std::string& path : stray) {
                        EXPECT_TRUE(isTemporaryName(path)) << path;
                      }
                      if (c.fault != Fault::kNone) {
                        EXPECT_NE(disk.contents(kTarget), kNew);
                        return;
                      }
                      // The next run, on the disk as the cut left it.
                      EXPECT_TRUE(replace(disk));
                      EXPECT_EQ(disk.contents(kTarget), kNew);
                      EXPECT_EQ(strayFiles(disk), stray);
                    });
  }
}

}  // namespace
}  // namespace korvale
