#include "postscan/echo_list.h"

#include <gtest/gtest.h>

#include "tests/virtual_disk.h"

namespace korvale {
namespace {

TEST(EchoList, EveryLineIsAnEntry) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> entries;
  } cases[] = {
      {"CR LF and lone LF line ends", "FIDONEWS\r\nNET_DEV\nLAST", {"FIDONEWS", "NET_DEV", "LAST"}},
      {"blanks are kept", " ECHO \r\n", {" ECHO "}},
      {"empty lines give empty entries", "\r\nA\r\n\r\n", {"", "A", ""}},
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
    EXPECT_EQ(EchoList::read(files, "echoes.lst").entries(), c.entries);
  }
}

TEST(EchoList, AllFortyLinesAreEntries) {
  std::string text;
  for (int i = 1; i <= 40; ++i) text += "TAG" + std::to_string(i) + "\r\n";
  VirtualDisk disk;
  disk.addFile("ECHOES.LST", text);
  DosFiles files(disk, DriveMap());
  const EchoList list = EchoList::read(files, "ECHOES.LST");
  EXPECT_EQ(list.entries().size(), 40u);
  for (const char* tag : {"tag1", "TAG16", "TAG17", "tag40"}) {
    SCOPED_TRACE(tag);
    EXPECT_TRUE(list.admits(tag));
  }
  EXPECT_FALSE(list.admits("TAG41"));
}

TEST(EchoList, MissingFileAdmitsNothing) {
  VirtualDisk disk;
  DosFiles files(disk, DriveMap());
  const EchoList list = EchoList::read(files, "NONE.LST");
  EXPECT_TRUE(list.entries().empty());
  EXPECT_FALSE(list.admits(""));
  EXPECT_FALSE(list.admits("FIDONEWS"));
}

TEST(EchoList, AdmitsWholeTagsIgnoringCase) {
  VirtualDisk disk;
  disk.addFile("ECHOES.LST",
               "FidoNews\r\nNET_DEV \r\nFido.Software.Dev\r\nFIDO.SOFTWARE.DEVELOPMENT.XX\r\n\r\n");
  DosFiles files(disk, DriveMap());
  const EchoList list = EchoList::read(files, "ECHOES.LST");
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
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    EXPECT_EQ(list.admits(c.tag), c.admitted);
  }
}

}  // namespace
}  // namespace korvale
