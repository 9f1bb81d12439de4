// The door file when its reads fail: a caller known only in part is never served. Before,
// a read error ended the file early, so a remote caller whose port line could not be read
// became a local caller and the door reported a finished search that no caller saw.
#include <gtest/gtest.h>

#include <string>

#include "postscan/door_file.h"
#include "postscan/postscan.h"
#include "tests/fake_console.h"
#include "tests/recording_fossil.h"
#include "tests/virtual_disk.h"
#include "tools/board_builder.h"

namespace korvale {
namespace {

const std::string kDoorFile =
    "1\r\n38400\r\nJOHN SMITH\r\nJohnny\r\n\r\n100\r\n\r\n\r\n\r\n\r\nABC\r\nQRX\r\n";

TEST(DoorFileFault, AReadErrorIsNoCaller) {
  for (const bool remote : {true, false}) {
    SCOPED_TRACE(remote ? "remote" : "local");
    VirtualDisk disk;
    disk.addFile("KORVALE.SYS", remote ? kDoorFile : std::string("0").append(kDoorFile, 1));
    disk.failReadsAfter(0);
    DosFiles files(disk, DriveMap());
    CallerInfo caller;
    CallerTerminal terminal;
    EXPECT_FALSE(readDoorFile(files, "", &caller, &terminal));
  }
}

TEST(DoorFileFault, AShortFileIsNoError) {
  const std::string cuts[] = {"", "1\r\n", kDoorFile.substr(0, 30), kDoorFile};
  for (const std::string& text : cuts) {
    SCOPED_TRACE(text);
    VirtualDisk disk;
    disk.addFile("KORVALE.SYS", text);
    DosFiles files(disk, DriveMap());
    CallerInfo caller;
    CallerTerminal terminal;
    EXPECT_TRUE(readDoorFile(files, "", &caller, &terminal));
  }
}

TEST(DoorFileFault, TheDoorStopsWithTheMissingFilesMessage) {
  VirtualDisk disk;
  disk.addFile("KORVALE.PRM", paramFileBytes(ParamRecord()));
  disk.addFile("MSGAREA.QOR", areaFileBytes({makeArea("MAIL\\", "Mail")}));
  disk.addFile("KORVALE.SYS", kDoorFile);
  disk.addFile("KVSTATS.QOR", "stats");
  // The parameter file is read whole; the door file's read fails.
  disk.failReadsAfter(ParamRecord::kSize);
  DosFiles files(disk, DriveMap());
  FakeConsole screen;
  RecordingFossil fossil;
  PostscanHost host{files, screen, fossil, fossil.portSettings()};
  EXPECT_EQ(runPostscan({}, host), 1);
  EXPECT_TRUE(fossil.requests.empty()) << "the run stops before the caller's port is opened";
  EXPECT_TRUE(screen.output.ends_with("Reading KORVALE.PRM\r\nKORVALE.SYS Not found!\r\n"))
      << screen.output;
  EXPECT_TRUE(disk.has("KVSTATS.QOR"));
}

}  // namespace
}  // namespace korvale
