// READLIST when its files cannot be opened or read: each ends with the system's message for
// that file and exit code 1, and no file is ever changed.
#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <string>

#include "readlist/reader_listing.h"
#include "tests/virtual_disk.h"
#include "tools/board_builder.h"

namespace korvale {
namespace {

// Builds a board whose one area, tagged MAIL, keeps its files in the MAIL directory. It has two
// users, and both have a nonzero marker, so an undisturbed run lists both.
void addBoard(VirtualDisk& disk) {
  disk.addFile("MSGAREA.QOR", areaFileBytes({makeArea("MAIL\\", "Mail", 0, '@', "MAIL")}));
  disk.addFile("USERINFO.QOR", userFileBytes({makeUser("Ann Reader", 10, "A", 0x5A21),
                                              makeUser("Bob Reader", 20, "B", 0x5A21)}));
  disk.addFile("MAIL/LASTREAD.QOR", lastReadBytes({1, 2}));
}

// Each case makes opening the named file fail with the given errno. The tag is given as mail, and
// tags compare without case, so the lookup succeeds and only the failed open ends the run.
TEST(ReaderListingFault, FilesThatCannotBeOpenedEndTheRunWithTheirMessage) {
  const struct {
    const char* pathPart;
    int error;
    const char* message;
  } cases[] = {
      {"MSGAREA.QOR", EACCES, "MSGAREAS.QOR not found!\r\n"},
      {"MSGAREA.QOR", EIO, "MSGAREAS.QOR not found!\r\n"},
      {"USERINFO.QOR", EACCES, "User file not found!\n"},
      {"USERINFO.QOR", EMFILE, "User file not found!\n"},
      {"LASTREAD.QOR", EIO, "Not able to open lastread file!\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pathPart << " " << c.error);
    VirtualDisk disk;
    addBoard(disk);
    disk.failOpens(c.pathPart, c.error);
    DosFiles files(disk, DriveMap());
    std::string output;
    EXPECT_EQ(runReadlist({"mail"}, files, &output), 1);
    EXPECT_TRUE(output.ends_with(c.message)) << output;
  }
}

// Reads fail from the first one on. The area file still opens and has a record count from its
// length, but its first record cannot be read, and that counts as a missing area file.
TEST(ReaderListingFault, AnAreaFileThatCannotBeReadCountsAsMissing) {
  VirtualDisk disk;
  addBoard(disk);
  disk.failReadsAfter(0);
  DosFiles files(disk, DriveMap());
  std::string output;
  EXPECT_EQ(runReadlist({"MAIL"}, files, &output), 1);
  EXPECT_TRUE(output.ends_with("MSGAREAS.QOR not found!\r\n")) << output;
}

// MSGAREA.QOR and USERINFO.QOR stay in place, so the run gets as far as the last-read file under
// MAIL and stops there.
TEST(ReaderListingFault, AnAreaDirectoryThatIsGoneHasNoLastReadFile) {
  VirtualDisk disk;
  addBoard(disk);
  disk.removeTree("MAIL");
  DosFiles files(disk, DriveMap());
  std::string output;
  EXPECT_EQ(runReadlist({"MAIL"}, files, &output), 1);
  EXPECT_TRUE(output.ends_with("Not able to open lastread file!\n"));
}

// Writes are made to fail, and each file's bytes are saved first. The run must still list both
// users, and every file must be unchanged afterwards.
TEST(ReaderListingFault, NothingIsEverWritten) {
  VirtualDisk disk;
  addBoard(disk);
  disk.failWritesAfter(0);
  std::map<std::string, std::string> before;
  for (const std::string& path : disk.filePaths()) before[path] = disk.contents(path);
  DosFiles files(disk, DriveMap());
  std::string output;
  EXPECT_EQ(runReadlist({"MAIL"}, files, &output), 0);
  EXPECT_TRUE(output.ends_with("User search completed, found 2 users\n"));
  for (const std::string& path : disk.filePaths()) EXPECT_EQ(disk.contents(path), before[path]);
}

}  // namespace
}  // namespace korvale
