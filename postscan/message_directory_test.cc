/*
 * Tests how file names give message numbers and how a directory listing becomes counts, the
 * highest number and one openable entry per number, covering unlistable, missing and short paths
 * and listings in either order.
 */
#include "postscan/message_directory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/virtual_disk.h"

namespace korvale {
namespace {

TEST(MessageNumberOf, ReadsTheLeadingNumber) {
  struct Case {
    const char* name;
    uint32_t number;
    bool aboveLimit = false;
  } cases[] = {{"12.MSG", 12},         {"0012.msg", 12},
               {"abc.msg", 0},         {".msg", 0},
               {"-4.msg", 0},          {" 7.msg", 7},
               {"+9.msg", 9},          {"65535.msg", 65535},
               {"65536.msg", 0, true}, {"99999999999999999999.msg", 0, true},
               {"-70000.msg", 0},      {"3x.msg", 3}};
  // Each name goes through both functions: a number above 65535 gives 0 from messageNumberOf and
  // true from beginsWithNumberAboveLimit, while a negative one gives neither.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(messageNumberOf(c.name), c.number);
    EXPECT_EQ(beginsWithNumberAboveLimit(c.name), c.aboveLimit);
  }
}

TEST(ScanMessageDirectory, CountsEntriesAndFindsNumbers) {
  VirtualDisk disk;
  disk.addFile("msgs/1.MSG", "");
  disk.addFile("msgs/2.msg", "");
  disk.addFile("msgs/0012.MSG", "");  // counts towards the highest number, but cannot be opened
  disk.addFile("msgs/readme.msg", "");
  disk.addFile("msgs/5.txt", "");
  // A directory named like a message still counts as an entry and gives number 7.
  disk.addDirectory("msgs/7.msg");
  disk.addFile("msgs/10.Msg", "");
  // Numbered, but not the name "%d.MSG" forms for their numbers.
  disk.addFile("msgs/ 3.msg", "");
  disk.addFile("msgs/+4.MSG", "");
  disk.addFile("msgs/9x.msg", "");
  DosFiles files(disk, DriveMap());
  // Both paths give the same listing: "msgs" is longer than two characters, so a backslash goes
  // before the pattern.
  for (const char* path : {"MSGS\\", "msgs"}) {
    SCOPED_TRACE(path);
    const MessageDirectory dir = scanMessageDirectory(files, path);
    // Nine names end in .msg in some letter case; 5.txt is the only one left out.
    EXPECT_EQ(dir.entryCount, 9u);
    // 0012.MSG reads as 12, above 10, though its leading zeros keep it out of messageNumbers.
    EXPECT_EQ(dir.highestNumber, 12u);
    EXPECT_EQ(dir.messageNumbers, (std::vector<uint32_t>{1, 2, 7, 10}));
  }
}

TEST(ScanMessageDirectory, MissingDirectoryHasNoEntries) {
  VirtualDisk disk;
  DosFiles files(disk, DriveMap());
  const MessageDirectory dir = scanMessageDirectory(files, "NOWHERE\\");
  EXPECT_EQ(dir.entryCount, 0u);
  EXPECT_EQ(dir.highestNumber, 0u);
  EXPECT_FALSE(dir.unreadable);
}

TEST(ScanMessageDirectory, ADirectoryThatCannotBeListedIsUnreadableNotEmpty) {
  VirtualDisk disk;
  disk.addFile("LOCKED/1.MSG", "");
  // Listing LOCKED fails even though it holds a message, so the result must differ from the
  // missing directory's.
  disk.failListings("LOCKED");
  DosFiles files(disk, DriveMap());
  const MessageDirectory dir = scanMessageDirectory(files, "LOCKED\\");
  EXPECT_TRUE(dir.unreadable);
  EXPECT_EQ(dir.entryCount, 0u);
  EXPECT_TRUE(dir.messageNumbers.empty());
}

TEST(ScanMessageDirectory, ShortPathGetsNoBackslash) {
  VirtualDisk disk;
  disk.addFile("/drive/3.msg", "");
  DosFiles files(disk, [] {
    DriveMap m;
    m.set('D', "/drive");
    return m;
  }());
  // "D:" has two characters, so the pattern is D:*.msg with no backslash, and the drive map sends
  // it to /drive.
  EXPECT_EQ(scanMessageDirectory(files, "D:").highestNumber, 3u);
}

TEST(MessageNamesInListing, OnlyWhenTheNamesLandInTheListedDirectory) {
  struct Case {
    const char* msgPath;
    bool inListing;
  } cases[] = {{"MSGS\\", true}, {"msgs/", true}, {"C:", true}, {"c:", true},    {"MSGS", false},
               {"12", false},    {"C", false},    {"", false},  {"C:\\M", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.msgPath);
    EXPECT_EQ(messageNamesInListing(c.msgPath), c.inListing);
  }
}

// A disk whose listings come in the reverse of the virtual disk's byte order, as a real
// directory gives its names in an order of its own.
class ReversedListingDisk : public VirtualDisk {
 public:
  // Lists as the virtual disk does, then reverses names and kinds together so each kind still
  // matches its name.
  ListStatus listDirectory(const std::string& path, std::vector<std::string>* names,
                           std::vector<EntryKind>* kinds) override {
    const ListStatus status = VirtualDisk::listDirectory(path, names, kinds);
    std::reverse(names->begin(), names->end());
    std::reverse(kinds->begin(), kinds->end());
    return status;
  }
};

// The entry each number opens: "N.MSG" as DOS forms it, else the first of its case variants
// in byte order, whatever order the directory lists them in.
TEST(ScanMessageDirectory, EachNumberTakesTheNameItsOpenWouldFind) {
  VirtualDisk inByteOrder;
  ReversedListingDisk reversed;
  for (VirtualDisk* disk : {&inByteOrder, static_cast<VirtualDisk*>(&reversed)}) {
    for (const char* name : {"5.msg", "5.Msg", "5.MSg", "6.msg", "6.MSG", "6.Msg"}) {
      disk->addFile(std::string("msgs/") + name, "");
    }
    DosFiles files(*disk, DriveMap());
    const MessageDirectory dir = scanMessageDirectory(files, "MSGS\\");
    EXPECT_EQ(dir.messageNumbers, (std::vector<uint32_t>{5, 6}));
    ASSERT_EQ(dir.entries.size(), 2u);
    // No 5.MSG exists; in byte order uppercase sorts first, so 5.MSg comes before 5.Msg and 5.msg.
    EXPECT_EQ(dir.entries[0].name, "5.MSg");
    // The exact 6.MSG wins over 6.Msg and 6.msg whichever order they were listed in.
    EXPECT_EQ(dir.entries[1].name, "6.MSG");
  }
}

}  // namespace
}  // namespace korvale
