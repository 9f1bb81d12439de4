// KVSETUP on a real terminal: keys typed on a pseudo-terminal, the terminal left as it was.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/program_runner.h"
#include "tests/temp_dir.h"
#include "tests/terminal_session.h"
#include "tests/tmux.h"
#include "tools/board_builder.h"

namespace korvale {
namespace {

using namespace std::string_literals;

TEST(KvsetupTerminal, KeysTypedOnATerminalAndTheTerminalRestored) {
  TempDir dir;
  const BoardBuilder board(dir.path());
  TerminalSession run({"kvsetup", {}, dir.path(), {}, "", 30});
  // Keys typed before the program has its terminal in raw mode would be cooked by the line
  // discipline; its first prompt shows that it has.
  ASSERT_TRUE(run.waitFor("* Origin: ")) << run.shown();
  run.type(
      "A\x1b[AB\x7f"  // Up adds H; DEL takes the B back
      "C\r");
  ASSERT_TRUE(run.waitFor("(The Sysop): ")) << run.shown();
  run.type("joe sysop\r2:250/7\rn" + std::string(10, '\r') + "5" + "\r" + "c:\\qor\r\r\r" +
           "\r\r\r\r" + "nnnnn" + "n");
  EXPECT_EQ(run.wait(), 0);
  EXPECT_TRUE(sameTerminalSettings(run.settingsAtStart(), run.settings()));

  const std::string& shown = run.shown();
  // On a terminal the screen is cleared, and each line starts at the first column.
  EXPECT_EQ(
      shown.rfind("\x1b[H\x1b[2JStartup utility for KORVALE version 2.40\r\n\r\n", 0), 0u)
      << shown;
  EXPECT_NE(shown.find("* Origin: A\0HB\b \bC\r\n"s), std::string::npos) << shown;
  EXPECT_NE(shown.find("\x1b[H\x1b[2JWriting file to disk\r\n\r\nKORVALE.PRM file created!"
                       "\r\n\r\n"),
            std::string::npos)
      << shown;
  EXPECT_EQ(shown.find("\n\n"), std::string::npos) << "no line feed without its return";

  const std::string file = board.readFile("KORVALE.PRM");
  ASSERT_EQ(file.size(), 998u);
  EXPECT_EQ(file.substr(0, 4), "AHC\0"s);
  EXPECT_EQ(file.substr(116, 8), "C:\\QOR\\\0"s);  // homePath
}

TEST(KvsetupTerminal, CtrlBackslashLeavesTheDialogueAndCtrlCIsAKey) {
  const struct {
    const char* name;
    bool fileBefore;
    std::string rebuildAnswer;  // typed at the rebuild question, when the file is there
  } cases[] = {
      {"a new file", false, ""},
      {"after agreeing to rebuild", true, "y"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const BoardBuilder board(dir.path());
    if (c.fileBefore) board.writeFile("KORVALE.PRM", std::string(998, '\0'));
    TerminalSession run({"kvsetup", {}, dir.path(), {}, "", 30});
    if (c.fileBefore) {
      ASSERT_TRUE(run.waitFor("(y/N) ")) << run.shown();
      run.type(c.rebuildAnswer);
    }
    ASSERT_TRUE(run.waitFor("* Origin: ")) << run.shown();
    run.type("a\x03" "b\x1c" "c\r");
    EXPECT_EQ(run.wait(), 1);
    EXPECT_TRUE(sameTerminalSettings(run.settingsAtStart(), run.settings()));
    const std::string& shown = run.shown();
    EXPECT_EQ(shown.substr(shown.rfind("* Origin: ")),
              "* Origin: a\x03" "b\r\nSetup abandoned; nothing written.\r\n");
    EXPECT_FALSE(board.exists("KORVALE.PRM")) << "nothing written; a deleted file stays deleted";
  }
}

// As a sysop sees it in a terminal emulator: no screen of the dialogue steps to the right.
TEST(KvsetupTerminal, EveryLineStartsAtTheFirstColumnOfARealTerminal) {
  if (!Tmux::available()) GTEST_SKIP() << "tmux is missing";
  TempDir dir;
  const BoardBuilder board(dir.path());
  Tmux tmux;
  tmux.run("new-session -d -x 100 -y 30 'cd " + dir.path() + " && " + programPath("kvsetup") +
           "; sleep 120'");
  const std::string capture = tmux.waitFor("* Origin: ");
  ASSERT_NE(capture.find("\n* Origin: "), std::string::npos) << capture;
  std::istringstream lines(capture);
  for (std::string line; std::getline(lines, line);) {
    SCOPED_TRACE(line);
    if (!line.empty()) {
      EXPECT_NE(line.front(), ' ');
    }
  }
}

}  // namespace
}  // namespace korvale
