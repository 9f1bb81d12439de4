/*
 * Runs READLIST end to end over an in-memory disk and compares its exit code and whole output with
 * what each board should give. Board bundles a CountingDisk, the DosFiles view over it and the
 * output buffer; run clears the buffer before each call, so one board can be run again.
 * CountingDisk wraps every file it opens in a CountingFile that adds each read and write to the
 * disk's tallies, which lets a test bound how many reads a listing takes. userLine builds the
 * expected line of the users the tests make: level 20, no AR flags, last call 03/04/2020.
 */
#include "readlist/reader_listing.h"

#include <gtest/gtest.h>

#include "tests/virtual_disk.h"
#include "text/format.h"
#include "tools/board_builder.h"

namespace korvale {
namespace {

// runReadlist writes these four blank lines and two introduction lines before anything else, on
// every path, so each expected output starts with them.
const std::string kOpening =
    "\n\n\n\nThis program will search a message area and list all users that have\n"
    "read messages in the area\n\n";
// The headings are padded as readerLine pads its fields: 25 columns for the name, 3 for the level
// and 28 for the flags.
const std::string kHeading =
    "User Name                   SL  AR Flags                        Last On\n";

// A disk that counts the reads and writes made through the files it opens.
class CountingDisk : public VirtualDisk {
 public:
  // Opens through the virtual disk and wraps only a successful open; a failed open passes null
  // back unchanged.
  std::unique_ptr<File> open(const std::string& path, HostOpen mode, int* error,
                             EntryKind listed) override {
    auto file = VirtualDisk::open(path, mode, error, listed);
    if (file == nullptr) return nullptr;
    return std::make_unique<CountingFile>(std::move(file), this);
  }
  // These tallies are shared by every file this disk has opened and are never reset.
  int reads = 0;
  int writes = 0;

 private:
  // Forwards every call to the wrapped file. Each readAt and writeAt call is counted before it is
  // made, whether or not it then succeeds.
  class CountingFile : public File {
   public:
    CountingFile(std::unique_ptr<File> file, CountingDisk* disk)
        : file_(std::move(file)), disk_(disk) {}
    int64_t length() override { return file_->length(); }
    int64_t readAt(uint64_t offset, void* buffer, size_t size) override {
      ++disk_->reads;
      return file_->readAt(offset, buffer, size);
    }
    bool writeAt(uint64_t offset, const void* buffer, size_t size) override {
      ++disk_->writes;
      return file_->writeAt(offset, buffer, size);
    }
    bool readOnly() override { return file_->readOnly(); }

   private:
    std::unique_ptr<File> file_;
    // Not owned. The files runReadlist opens are closed before it returns, while the disk lives as
    // long as its board.
    CountingDisk* disk_;
  };
};

struct Board {
  CountingDisk disk;
  // Declared after disk, so it is built once disk exists and can refer to it.
  DosFiles files{disk, DriveMap()};
  std::string output;

  int run(std::vector<std::string> arguments) {
    output.clear();
    return runReadlist(arguments, files, &output);
  }
};

// Builds the expected line of the user named "User n": the name padded to 25, two spaces, level 20
// right-aligned in 3, two spaces, 28 blank flag columns, two spaces and the date. For n = 7 the
// name has 6 characters and gets 19 spaces of padding.
std::string userLine(size_t number) {
  const std::string name = "User " + std::to_string(number);
  return name + std::string(25 - name.size(), ' ') + "   20  " + std::string(28, ' ') +
         "  03/04/2020\n";
}

// 862 users of 76 bytes are 65,512 bytes, so the user file just fits a 16-bit length. Every marker
// is 1, so all of them are listed.
TEST(ReaderListing, AFullBoardIsReadInBlocksAndNothingIsWritten) {
  Board board;
  const size_t kUsers = 862;  // the most a 16-bit file length holds
  std::vector<UserRecord> users;
  for (size_t n = 0; n < kUsers; ++n) {
    users.push_back(makeUser("User " + std::to_string(n), 20, "", encodeDosDate(2020, 3, 4)));
  }
  const std::string areas = areaFileBytes({makeArea("MSGS\\", "General", 0, '@', "GENERAL")});
  board.disk.addFile("MSGAREA.QOR", areas);
  board.disk.addFile("USERINFO.QOR", userFileBytes(users));
  board.disk.addFile("MSGS/LASTREAD.QOR", lastReadBytes(std::vector<uint16_t>(kUsers, 1)));

  EXPECT_EQ(board.run({"general"}), 0);
  std::string expected = kOpening + kHeading;
  for (size_t n = 0; n < kUsers; ++n) expected += userLine(n);
  expected += "User search completed, found 862 users\n";
  EXPECT_EQ(board.output, expected);
  // 65,512 bytes of users and 1,724 of markers: a few blocks, not a read per user.
  EXPECT_LE(board.disk.reads, 8);
  EXPECT_EQ(board.disk.writes, 0);
  // The area file is opened for update, so its bytes are checked as well as the write count.
  EXPECT_EQ(board.disk.contents("MSGAREA.QOR"), areas);
}

// 900 records are 68,400 bytes, and the seven bytes of "partial" after them make no user. Users
// 863 and 899 start past the first 65,536 bytes, so listing them shows the count is not cut to 16
// bits.
TEST(ReaderListing, UserFilesOf64KiBAndMoreCountEveryWholeRecord) {
  Board board;
  const size_t kUsers = 900;  // 68,400 bytes, past what a 16-bit length holds
  std::vector<UserRecord> users;
  for (size_t n = 0; n < kUsers; ++n) {
    users.push_back(makeUser("User " + std::to_string(n), 20, "", encodeDosDate(2020, 3, 4)));
  }
  std::vector<uint16_t> markers(kUsers, 0);
  markers[0] = 5;
  markers[863] = 7;
  markers[899] = 9;
  // An empty msgPath takes LASTREAD.QOR from the current directory.
  board.disk.addFile("MSGAREA.QOR", areaFileBytes({makeArea("", "Local", 0, '@', "LOCAL")}));
  board.disk.addFile("USERINFO.QOR", userFileBytes(users) + "partial");
  board.disk.addFile("LASTREAD.QOR", lastReadBytes(markers));

  EXPECT_EQ(board.run({"LOCAL"}), 0);
  EXPECT_EQ(board.output, kOpening + kHeading + userLine(0) + userLine(863) + userLine(899) +
                              "User search completed, found 3 users\n");
}

// The three bytes hold user 0's whole word, 1, and only one byte of user 1's word, which must
// count as no marker.
TEST(ReaderListing, AHalfWordAtTheEndOfTheLastReadFileIsNoMarker) {
  Board board;
  board.disk.addFile("MSGAREA.QOR", areaFileBytes({makeArea("", "Local", 0, '@', "LOCAL")}));
  board.disk.addFile("USERINFO.QOR", userFileBytes({
                                         makeUser("User 0", 20, "", encodeDosDate(2020, 3, 4)),
                                         makeUser("User 1", 20, "", encodeDosDate(2020, 3, 4)),
                                     }));
  board.disk.addFile("LASTREAD.QOR", std::string("\x01\x00\x01", 3));
  EXPECT_EQ(board.run({"LOCAL"}), 0);
  EXPECT_EQ(board.output,
            kOpening + kHeading + userLine(0) + "User search completed, found 1 users\n");
}

// Every user has marker 3 and only user 1's flags vary, so the closing count follows whether he is
// listed. For example, 0xFFFD sets every bit but bit 1 and stays listed.
TEST(ReaderListing, HiddenUsersAreNeverListed) {
  // Only flag bit 1 hides a reader; the other bits leave him listed.
  struct Case {
    uint16_t flags;
    bool listed;
  } cases[] = {{0x0000, true},  {0x0002, false}, {0x0001, true}, {0x0004, true},
               {0x0003, false}, {0xFFFD, true},  {0xFFFF, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "flags " << c.flags);
    Board board;
    board.disk.addFile("MSGAREA.QOR", areaFileBytes({makeArea("", "Local", 0, '@', "LOCAL")}));
    board.disk.addFile(
        "USERINFO.QOR",
        userFileBytes({makeUser("User 0", 20, "", encodeDosDate(2020, 3, 4)),
                       makeUser("User 1", 20, "", encodeDosDate(2020, 3, 4), c.flags),
                       makeUser("User 2", 20, "", encodeDosDate(2020, 3, 4))}));
    board.disk.addFile("LASTREAD.QOR", lastReadBytes({3, 3, 3}));
    EXPECT_EQ(board.run({"LOCAL"}), 0);
    EXPECT_EQ(board.output,
              kOpening + kHeading + userLine(0) + (c.listed ? userLine(1) : "") + userLine(2) +
                  formatText("User search completed, found %d users\n", c.listed ? 3 : 2));
  }
}

// A default record has an empty tag, so the empty argument matches it. The empty user and
// last-read files then list nobody.
TEST(ReaderListing, AnEmptyTagIsATagLikeAnyOther) {
  Board board;
  // It names the first area without a tag, empty slots included.
  board.disk.addFile("MSGAREA.QOR", areaFileBytes({AreaRecord()}));
  board.disk.addFile("USERINFO.QOR", "");
  board.disk.addFile("LASTREAD.QOR", "");
  EXPECT_EQ(board.run({""}), 0);
  EXPECT_EQ(board.output, kOpening + kHeading + "User search completed, found 0 users\n");
}

// Only the files each case adds exist, and the area file always holds one record tagged LOCAL. The
// output must be the opening followed at once by one message, so no later file's message appears
// and the heading is never written.
TEST(ReaderListing, FailuresAreReportedInTheOrderTheFilesAreNeeded) {
  struct Case {
    const char* name;
    bool areaFile, userFile, lastRead;
    std::string tag;
    std::string message;
    int exitCode;
  } cases[] = {
      {"unknown tag before the user file", true, false, false, "OTHER",
       "Area Tag not entered in MSGAREA.QOR file\n", 2},
      {"user file before the last-read file", true, false, false, "LOCAL", "User file not found!\n",
       1},
      {"last-read file", true, true, false, "LOCAL", "Not able to open lastread file!\n", 1},
      {"area file before all", false, false, false, "OTHER", "MSGAREAS.QOR not found!\r\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    if (c.areaFile) {
      board.disk.addFile("MSGAREA.QOR", areaFileBytes({makeArea("", "Local", 0, '@', "LOCAL")}));
    }
    if (c.userFile) board.disk.addFile("USERINFO.QOR", "");
    if (c.lastRead) board.disk.addFile("LASTREAD.QOR", "");
    EXPECT_EQ(board.run({c.tag}), c.exitCode);
    EXPECT_EQ(board.output, kOpening + c.message);
  }
}

}  // namespace
}  // namespace korvale
