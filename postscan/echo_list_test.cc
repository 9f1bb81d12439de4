#include "postscan/echo_list.h"

#include <gtest/gtest.h>

#include "tests/virtual_disk.h"

namespace korvale {
namespace {

TEST(EchoList, ReadsOneEntryPerBoundedRead) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> entries;
  } cases[] = {
      {"CR LF and lone LF line ends", "FIDONEWS\r\nNET_DEV\nLAST", {"FIDONEWS", "NET_DEV", "LAST"}},
      {"blanks are kept", " ECHO \r\n", {" ECHO "}},
      {"empty lines give empty entries", "\r\nA\r\n\r\n", {"", "A", ""}},
      {"cut to 15 characters", "ABCDEFGHIJKLMNOPQRS\r\n", {"ABCDEFGHIJKLMNO"}},
      {"14 characters and the line end", "ABCDEFGHIJKLMN\n", {"ABCDEFGHIJKLMN"}},
      {"15 characters and the line end", "ABCDEFGHIJKLMNO\n", {"ABCDEFGHIJKLMNO"}},
      {"a lone CR stays in the entry", "AB\rCD\n", {"AB\rCD"}},
      {"a line of 79 characters and more continues as an entry of its own",
       std::string(79, 'X') + "TAIL\r\nNEXT\r\n",
       {std::string(15, 'X'), "TAIL", "NEXT"}},
      {"a line of 78 characters is one read",
       std::string(78, 'Y') + "\nNEXT\n",
       {std::string(15, 'Y'), "NEXT"}},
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

TEST(EchoList, LinesPastTheSixteenthAreIgnored) {
  std::string text;
  std::vector<std::string> expected;
  for (int i = 1; i <= 40; ++i) {
    text += "TAG" + std::to_string(i) + "\r\n";
    if (i <= 16) expected.push_back("TAG" + std::to_string(i));
  }
  VirtualDisk disk;
  disk.addFile("ECHOES.LST", text);
  DosFiles files(disk, DriveMap());
  const EchoList list = EchoList::read(files, "ECHOES.LST");
  EXPECT_EQ(list.entries(), expected);
  EXPECT_TRUE(list.admits("tag16"));
  EXPECT_FALSE(list.admits("TAG17"));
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
  disk.addFile("ECHOES.LST", "FidoNews\r\nNET_DEV \r\nABCDEFGHIJKLMNOP\r\n\r\n");
  DosFiles files(disk, DriveMap());
  const EchoList list = EchoList::read(files, "ECHOES.LST");
  struct Case {
    const char* tag;
    bool admitted;
  } cases[] = {
      {"FIDONEWS", true},          {"fidonews", true}, {"FIDONEW", false},
      {"FIDONEWS2", false},        {"NET_DEV", false}, {"NET_DEV ", true},
      {"ABCDEFGHIJKLMNOP", false},              // longer than an entry can be
      {"ABCDEFGHIJKLMNO", true},   {"", true},  // the empty line
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    EXPECT_EQ(list.admits(c.tag), c.admitted);
  }
}

}  // namespace
}  // namespace korvale
