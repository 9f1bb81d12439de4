/*
 * Tests EchoList on list files put on a virtual disk: how lines become entries, which entries are
 * kept, the case-blind whole-tag matching of admits, and which areas echoTagsOf draws tags from.
 * Each read is given the tags the entries may match, since read keeps only entries equal to one of
 * them.
 */
#include "postscan/echo_list.h"

#include <gtest/gtest.h>

#include "tests/virtual_disk.h"
#include "tools/board_builder.h"

namespace korvale {
namespace {

TEST(EchoList, EveryLineIsAnEntry) {
  // Every entry below is a tag of the board, so that each is kept.
  const std::vector<std::string> tags{"FIDONEWS",
                                      "NET_DEV",
                                      "LAST",
                                      " ECHO ",
                                      "",
                                      "A",
                                      "FIDO.SOFTWARE.DEV",
                                      std::string(26, 'T'),
                                      "AB\rCD",
                                      "NEXT",
                                      std::string(26, 'X')};
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> entries;
  } cases[] = {
      {"CR LF and lone LF line ends", "FIDONEWS\r\nNET_DEV\nLAST", {"FIDONEWS", "NET_DEV", "LAST"}},
      {"blanks are kept", " ECHO \r\n", {" ECHO "}},
      {"empty lines give an empty entry", "\r\nA\r\n\r\n", {"", "A"}},
      {"a tag of 17 characters", "FIDO.SOFTWARE.DEV\r\n", {"FIDO.SOFTWARE.DEV"}},
      {"a tag of 26 characters", std::string(26, 'T') + "\n", {std::string(26, 'T')}},
      {"a lone CR stays in the entry", "AB\rCD\n", {"AB\rCD"}},
      {"a line longer than any tag is no prefix and no further entry",
       std::string(27, 'X') + "\r\n" + std::string(79, 'Y') + "TAIL\r\nNEXT\r\n",
       {"NEXT"}},
      {"empty file", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VirtualDisk disk;
    disk.addFile("ECHOES.LST", c.text);
    DosFiles files(disk, DriveMap());
    // The file is added as ECHOES.LST and opened as echoes.lst, and the read is expected to find
    // it.
    EXPECT_EQ(EchoList::read(files, "echoes.lst", tags).entries(), c.entries);
  }
}

// What the list may hold is bounded by the area file: an entry no echo area has as its tag,
// or one kept already, is dropped as it is read.
TEST(EchoList, KeepsOnlyTagsOfTheBoardEachOnce) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> entries;
  } cases[] = {
      {"a tag repeated", "TAG1\r\nTAG1\r\ntag1\r\nTag1\r\n", {"TAG1"}},
      {"entries of no area", "OTHER\r\nTAG3\r\nTAG2\r\nTAG\r\n", {"TAG2"}},
      {"a million lines of one tag",
       [] {
         std::string text;
         // A million matching lines still give two entries, since each tag is kept once; the entry
         // keeps the spelling of the first line that matched, "tag2" here.
         for (int i = 0; i < 1000000; ++i) text += "tag2\n";
         return text + "TAG1\n";
       }(),
       {"tag2", "TAG1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VirtualDisk disk;
    disk.addFile("ECHOES.LST", c.text);
    DosFiles files(disk, DriveMap());
    // The tags hold a duplicate and a mixed-case spelling; read folds and de-duplicates them, so
    // "tag1" and "Tag1" lines match the same slot.
    const EchoList list = EchoList::read(files, "ECHOES.LST", {"TAG1", "Tag2", "TAG1"});
    EXPECT_EQ(list.entries(), c.entries);
    for (const std::string& entry : c.entries) EXPECT_TRUE(list.admits(entry)) << entry;
    // OTHER is a line of one file but no tag, so it is never admitted.
    EXPECT_FALSE(list.admits("OTHER"));
  }
}

TEST(EchoList, AllFortyLinesAreEntries) {
  std::string text;
  // TAG41 is a tag that no line names, so it must stay out of the list.
  std::vector<std::string> tags{"TAG41"};
  for (int i = 1; i <= 40; ++i) {
    text += "TAG" + std::to_string(i) + "\r\n";
    tags.push_back("TAG" + std::to_string(i));
  }
  VirtualDisk disk;
  disk.addFile("ECHOES.LST", text);
  DosFiles files(disk, DriveMap());
  const EchoList list = EchoList::read(files, "ECHOES.LST", tags);
  EXPECT_EQ(list.entries().size(), 40u);
  // Lookups at both ends and in the middle of the sorted 40 tags, in either case.
  for (const char* tag : {"tag1", "TAG16", "TAG17", "tag40"}) {
    SCOPED_TRACE(tag);
    EXPECT_TRUE(list.admits(tag));
  }
  EXPECT_FALSE(list.admits("TAG41"));
}

TEST(EchoList, MissingFileAdmitsNothing) {
  VirtualDisk disk;
  DosFiles files(disk, DriveMap());
  // Even the empty tag is not admitted when the file cannot be opened.
  const EchoList list = EchoList::read(files, "NONE.LST", {"", "FIDONEWS"});
  EXPECT_TRUE(list.entries().empty());
  EXPECT_FALSE(list.admits(""));
  EXPECT_FALSE(list.admits("FIDONEWS"));
}

TEST(EchoList, AdmitsWholeTagsIgnoringCase) {
  VirtualDisk disk;
  // "NET_DEV " keeps its trailing blank, and the final empty line is an entry of its own.
  disk.addFile("ECHOES.LST",
               "FidoNews\r\nNET_DEV \r\nFido.Software.Dev\r\nFIDO.SOFTWARE.DEVELOPMENT.XX\r\n\r\n");
  DosFiles files(disk, DriveMap());
  struct Case {
    const char* tag;
    bool admitted;
  } cases[] = {
      {"FIDONEWS", true},
      {"fidonews", true},
      {"FIDONEW", false},
      {"FIDONEWS2", false},
      {"NET_DEV", false},
      {"NET_DEV ", true},
      {"FIDO.SOFTWARE.DEV", true},
      {"FIDO.SOFTWARE", false},
      {"FIDO.SOFTWARE.DEVELOPMENT.", false},  // a prefix of a line longer than any tag
      {"", true},                             // the empty line
  };
  std::vector<std::string> tags;
  for (const Case& c : cases) tags.push_back(c.tag);
  const EchoList list = EchoList::read(files, "ECHOES.LST", tags);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    EXPECT_EQ(list.admits(c.tag), c.admitted);
  }
}

TEST(EchoList, TheTagsAreThoseOfTheEchoAreas) {
  VirtualDisk disk;
  disk.addFile("MSGAREA.QOR",
               areaFileBytes({makeArea("LOCAL\\", "Local", 0, '@', "LOCALTAG"),
                              makeArea("FIDO\\", "Fido", 0, '@', "FIDONEWS", AreaRecord::kEchoFlag),
                              makeArea("NET\\", "Net", 0, '@', "NET_DEV", AreaRecord::kEchoFlag)}));
  DosFiles files(disk, DriveMap());
  AreaFile areas(files.open("MSGAREA.QOR", OpenMode::kRead));
  // LOCALTAG is left out because its area lacks the echo flag; the other tags come in area order.
  EXPECT_EQ(EchoList::echoTagsOf(areas), (std::vector<std::string>{"FIDONEWS", "NET_DEV"}));
}

}  // namespace
}  // namespace korvale
