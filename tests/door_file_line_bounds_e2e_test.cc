// Door files with lines longer than the door reads of them, as a remote caller on a
// pseudo-terminal receives the search: the excess of a line is dropped, and every later line
// is read as it stands.
#include <gtest/gtest.h>

#include "tests/line_board.h"
#include "tests/program_runner.h"
#include "tests/pty_caller.h"

namespace korvale {
namespace {

// A caller of level 10 in group A; the text on the unused line 5 reads as level 255 (767
// modulo 256) when taken for line 6.
const std::vector<std::string> kDoorLines = {
    "1", "", "Joe Caller", "Second Name", "767-1234", "10", "", "", "", "", "A", "QRX"};

TEST(DoorFileLineBounds, ALongLineCostsOnlyItsExcess) {
  // The user file allows 36 characters, the door reads 35 of a name.
  const std::string name35 = "Maximilian Bartholomew Fitzwilliams";
  const std::string name36 = "Maximilian Bartholomew Fitzgeraldson";
  ASSERT_EQ(name35.size(), 35u);
  ASSERT_EQ(name36.size(), 36u);
  struct Case {
    const char* name;
    size_t line;  // zero-based
    std::string text;
    std::string toName;  // the caller's first name as messages name it
  } cases[] = {
      {"a name of 35 characters", 2, name35, name35},
      {"a name of 36 characters", 2, name36, name36.substr(0, 35)},
      {"a port line of 50 characters", 0, "1" + std::string(49, ' '), "Joe Caller"},
      {"a group line of 99 characters", 10, "A" + std::string(97, ' ') + "B", "Joe Caller"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> lines = kDoorLines;
    lines[c.line] = c.text;
    LineBoard board(
        "1", "QRX",
        {makeArea("OPEN\\", "Open to all"), makeArea("SYSOP\\", "Sysops only", 100),
         makeArea("GROUPA\\", "Group A", 10, 'A'), makeArea("GROUPB\\", "Group B", 0, 'B')});
    board.files().writeDoorFile(lines);
    board.files().writeMessage("OPEN", 1, c.toName, 0);
    board.files().writeMessage("OPEN", 2, "Second Name", 0);
    board.files().writeMessage("OPEN", 3, "Someone Else", 0);
    board.files().writeMessage("SYSOP", 1, c.toName, 0);
    board.files().writeMessage("GROUPA", 1, "Second Name", MessageHeader::kPrivate);
    board.files().writeMessage("GROUPB", 1, c.toName, 0);

    PtyCaller caller;
    const ProgramResult r =
        runProgram({"postscan", {}, board.path(), {{"KORVALE_PORT0", caller.linePath()}}, "", 30});
    EXPECT_EQ(caller.readToEnd(), kColourOpening + colourAreaMessages(0, "Open to all", "1,2") +
                                      colourAreaMessages(2, "Group A", "1p") +
                                      colourFound("Found 3 messages for you!"));
    EXPECT_EQ(r.exitCode, 0);
  }
}

}  // namespace
}  // namespace korvale
