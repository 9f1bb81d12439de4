/*
 * Tests readDoorFile on door files put on a virtual disk at /QOR/KORVALE.SYS. readDoor writes the
 * bytes, reads them through DosFiles and gathers the result and both out-parameters in a Door.
 * standard() is a twelve-line file; each test replaces one of its lines and checks the fields that
 * line feeds, while expectStandardCaller holds what the unchanged file yields.
 */
#include "postscan/door_file.h"

#include <gtest/gtest.h>

#include "tests/virtual_disk.h"

namespace korvale {
namespace {

struct Door {
  bool read = false;
  CallerInfo caller;
  CallerTerminal terminal;
};

// Ends every line with CR LF, so lines({"a", "b"}) gives "a\r\nb\r\n"; LoneLineFeedsEndLinesToo
// builds its text by hand to use LF alone.
std::string lines(std::vector<std::string> list) {
  std::string text;
  for (const std::string& line : list) text += line + "\r\n";
  return text;
}

// The default home path names the directory the file is put in; MissingFile passes another
// directory, where no file is found.
Door readDoor(const std::string& bytes, const std::string& homePath = "C:\\QOR\\") {
  VirtualDisk disk;
  disk.addFile("/QOR/KORVALE.SYS", bytes);
  DosFiles files(disk, DriveMap());
  Door door;
  door.read = readDoorFile(files, homePath, &door.caller, &door.terminal);
  return door;
}

// Index 0 is the port line, 2 and 3 the names, 5 the security level, 10 the groups and 11 the
// terminal letters; the first name's trailing blanks and the second name's lower case show how
// names are recased and trimmed.
std::vector<std::string> standard() {
  return {"2", "19200", "JOHN SMITH  ", "johnny", "x", "100", "", "", "", "", "ABC", "QRX"};
}

// What the door reads of standard(), its first name aside.
void expectStandardCaller(const Door& door, const std::string& name1 = "John Smith") {
  // ASSERT so that a file that was not read stops the check before its fields are compared.
  ASSERT_TRUE(door.read);
  EXPECT_EQ(door.caller.name1, name1);
  EXPECT_EQ(door.caller.name2, "Johnny");
  EXPECT_EQ(door.caller.securityLevel, 100);
  EXPECT_EQ(door.caller.groupList, "@ABC");
  // Port line "2" gives fossil port 1: the line counts ports from 1, the fossil from 0.
  EXPECT_EQ(door.terminal.fossilPort, 1);
  EXPECT_FALSE(door.terminal.localOnly);
  EXPECT_TRUE(door.terminal.ansiEnabled);
  EXPECT_TRUE(door.terminal.colourEnabled);
  EXPECT_TRUE(door.terminal.clearEnabled);
}

TEST(ReadDoorFile, ReadsTheCallerAndTheTerminal) {
  expectStandardCaller(readDoor(lines(standard())));
}

TEST(ReadDoorFile, MissingFile) {
  EXPECT_FALSE(readDoor(lines(standard()), "C:\\OTHER\\").read);
  EXPECT_EQ(doorFileName("C:\\QOR\\"), "C:\\QOR\\KORVALE.SYS");
}

// A number from 1 up is that port less one, with leading blanks and trailing text passed over (" 4
// baud" gives 3); zero, negative numbers and text give -1 and a local-only caller.
TEST(ReadDoorFile, PortLine) {
  struct Case {
    std::string line;
    int port;
    bool local;
  } cases[] = {{"0", -1, true},  {"1", 0, false},       {"letters", -1, true},
               {"-3", -1, true}, {" 4 baud", 3, false}, {"-32768", -1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    auto l = standard();
    l[0] = c.line;
    const Door door = readDoor(lines(l));
    EXPECT_EQ(door.terminal.fossilPort, c.port);
    EXPECT_EQ(door.terminal.localOnly, c.local);
  }
}

TEST(ReadDoorFile, SecurityLevelKeepsTheLowEightBits) {
  // Only the low byte is kept: 300 is 0x12C, whose low byte 0x2C is 44, and -1 gives 255.
  for (auto [line, level] : {std::pair{"300", 44}, {"255", 255}, {"abc", 0}, {"-1", 255}}) {
    SCOPED_TRACE(line);
    auto l = standard();
    l[5] = line;
    EXPECT_EQ(readDoor(lines(l)).caller.securityLevel, level);
  }
}

// Each flag is set by its own capital letter anywhere on the line (Q for ANSI, R for colour, X for
// clearing); lower case sets none.
TEST(ReadDoorFile, TerminalLetters) {
  struct Case {
    std::string line;
    bool ansi, colour, clear;
  } cases[] = {{"QRX", true, true, true},
               {"qrx", false, false, false},
               {"XQ", true, false, true},
               {"", false, false, false},
               {"  R  ", false, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    auto l = standard();
    l[11] = c.line;
    const Door door = readDoor(lines(l));
    EXPECT_EQ(door.terminal.ansiEnabled, c.ansi);
    EXPECT_EQ(door.terminal.colourEnabled, c.colour);
    EXPECT_EQ(door.terminal.clearEnabled, c.clear);
  }
}

// The list is "@" then the line with its trailing blanks cut and leading ones kept; 40 letters are
// cut to 29, so the list holds at most 30 characters.
TEST(ReadDoorFile, GroupLine) {
  struct Case {
    std::string line, groups;
  } cases[] = {{"ABC", "@ABC"},
               {" a B  ", "@ a B"},
               {"", "@"},
               {std::string(40, 'G'), "@" + std::string(29, 'G')}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    auto l = standard();
    l[10] = c.line;
    EXPECT_EQ(readDoor(lines(l)).caller.groupList, c.groups);
  }
}

TEST(ReadDoorFile, ALineLongerThanItsBoundKeepsWhatTheBoundHolds) {
  // Each line's bound counts its line end: 49, 49, 35, 35, 99, 99, 99 x 4, 98, 99.
  struct Case {
    const char* name;
    size_t line;
    std::string text;
  } cases[] = {
      {"a name of 35 characters", 2, std::string(35, 'a')},
      {"a name of 36 characters", 2, std::string(35, 'a') + "z"},
      {"a second name of 36 characters", 3, "johnny" + std::string(29, ' ') + "zz"},
      {"a port line of 50 characters", 0, "2" + std::string(47, ' ') + "99"},
      {"an unused line of 60 characters", 1, std::string(60, '9')},
      {"a level line of 100 characters", 5, "100" + std::string(95, ' ') + "55"},
      {"a group line of 99 characters", 10, "ABC" + std::string(95, ' ') + "D"},
      {"a terminal line of 120 characters", 11, "QRX" + std::string(117, '-')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto l = standard();
    l[c.line] = c.text;
    // After an overlong line, the next line must still be read as its own: a port line of "2", 47
    // blanks and "99" fills its 49-byte bound (48 characters and the line end), and the cut-off
    // "99" is dropped rather than read as the speed line. A name of 35 a's comes out recased.
    expectStandardCaller(readDoor(lines(l)),
                         c.line == 2 ? "A" + std::string(34, 'a') : "John Smith");
  }
}

// Three lines only: the missing level, group and terminal lines read as empty, giving level 0,
// groups "@" and no ANSI.
TEST(ReadDoorFile, MissingLinesReadAsEmpty) {
  const Door door = readDoor("1\r\n\r\nJoe Caller\r\n");
  ASSERT_TRUE(door.read);
  EXPECT_EQ(door.terminal.fossilPort, 0);
  EXPECT_EQ(door.caller.name1, "Joe Caller");
  EXPECT_EQ(door.caller.name2, "");
  EXPECT_EQ(door.caller.securityLevel, 0);
  EXPECT_EQ(door.caller.groupList, "@");
  EXPECT_FALSE(door.terminal.ansiEnabled);
}

TEST(ReadDoorFile, LoneLineFeedsEndLinesToo) {
  std::string text;
  for (const std::string& line : standard()) text += line + "\n";
  const Door door = readDoor(text);
  EXPECT_EQ(door.caller.name1, "John Smith");
  EXPECT_EQ(door.caller.groupList, "@ABC");
}

}  // namespace
}  // namespace korvale
