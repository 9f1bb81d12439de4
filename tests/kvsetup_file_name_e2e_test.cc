// The name under which KVSETUP writes the parameter file.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/keyed_run.h"
#include "tests/program_runner.h"
#include "tests/temp_dir.h"
#include "tools/board_builder.h"

namespace korvale {
namespace {

// The size check comes first; without it, text.size() - tail.size() would wrap around when the
// text is shorter than the tail.
bool endsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(KvsetupFileName, ArgumentIsCutAtTheFirstDotOfItsLastPart) {
  // dosName is the name as the messages show it, with its backslashes and drive letter; hostFile
  // is where the file really lands, relative to the board directory. For example,
  // "C:\\BOARDS\\MAIN" becomes BOARDS/MAIN.PRM because drive C is mapped to the board.
  const struct {
    std::vector<std::string> arguments;
    const char* dosName;  // as the messages show it
    const char* hostFile;
  } cases[] = {
      {{}, "KORVALE.PRM", "KORVALE.PRM"},
      {{"SETUP.CFG"}, "SETUP.PRM", "SETUP.PRM"},
      {{"SETUP.CFG", "OTHER"}, "SETUP.PRM", "SETUP.PRM"},
      {{"SUB.DIR\\BOARD.CFG"}, "SUB.DIR\\BOARD.PRM", "SUB.DIR/BOARD.PRM"},
      {{"board.v2/KORVALE"}, "board.v2/KORVALE.PRM", "board.v2/KORVALE.PRM"},
      {{"cfg.v2/ALT.CFG"}, "cfg.v2/ALT.PRM", "cfg.v2/ALT.PRM"},
      {{"./KORVALE"}, "./KORVALE.PRM", "KORVALE.PRM"},
      {{"BOARDS\\MAIN"}, "BOARDS\\MAIN.PRM", "BOARDS/MAIN.PRM"},
      {{"C:\\BOARDS\\MAIN"}, "C:\\BOARDS\\MAIN.PRM", "BOARDS/MAIN.PRM"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dosName);
    TempDir dir;
    const BoardBuilder board(dir.path());
    // The dotted directory names check that only the last part of the path is cut at its dot:
    // "cfg.v2/ALT.CFG" must give "cfg.v2/ALT.PRM", not "cfg.PRM". The checks at the end of the
    // loop confirm that no wrongly cut name appears.
    board.makeDirectory("BOARDS");
    board.makeDirectory("SUB.DIR");
    board.makeDirectory("board.v2");
    board.makeDirectory("cfg.v2");
    // KORVALE_DRIVE_C maps drive C to the temporary directory, which only the drive-letter case
    // needs.
    const ProgramResult r = runWithKeys("kvsetup", dir.path(), kSetupDefaultKeys, c.arguments,
                                        {{"KORVALE_DRIVE_C", dir.path()}});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.output.find(std::string("Creating KORVALE Parameter file ") + c.dosName + "\n\n"),
              std::string::npos);
    EXPECT_TRUE(endsWith(r.output, std::string(c.dosName) + " file created!\n\n")) << r.output;
    EXPECT_EQ(board.readFile(c.hostFile).size(), 998u);
    EXPECT_FALSE(board.exists("board.PRM"));
    EXPECT_FALSE(board.exists("cfg.PRM"));
    EXPECT_FALSE(board.exists(".PRM"));
  }
}

TEST(KvsetupFileName, TheExistingFileQuestionLooksAtTheNameWritten) {
  // Both KORVALE.PRM and board.v2/KORVALE.PRM exist, and the question repeats the argument as
  // typed, with ".PRM" added.
  for (const char* argument : {"board.v2/KORVALE", "./KORVALE"}) {
    SCOPED_TRACE(argument);
    TempDir dir;
    const BoardBuilder board(dir.path());
    board.makeDirectory("board.v2");
    board.writeFile("board.v2/KORVALE.PRM", "an old parameter file");
    board.writeFile("KORVALE.PRM", "an old parameter file");
    const ProgramResult r = runWithKeys("kvsetup", dir.path(), "n", {argument});
    EXPECT_EQ(r.output, "Startup utility for KORVALE version 2.40\n\n" + std::string(argument) +
                            ".PRM already exists,  would you like to delete and rebuild it? "
                            "(y/N) No\n");
    EXPECT_EQ(r.exitCode, 0);
  }
}

TEST(KvsetupFileName, NameLongerThanSeventyNineCharactersIsRefused) {
  TempDir dir;
  const BoardBuilder board(dir.path());
  // The argument is cut at ".CFG" and ".PRM" is added: 76 + 4 = 80 characters, one over the limit.
  // The name is refused before the banner, and no file is made.
  const std::string name(76, 'A');  // 80 characters with ".PRM"
  const ProgramResult r = runWithKeys("kvsetup", dir.path(), kSetupDefaultKeys, {name + ".CFG"});
  EXPECT_EQ(r.output,
            "The parameter file name " + name + ".PRM is too long (at most 79 characters).\n");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_FALSE(board.exists(name + ".PRM"));

  // 75 characters + 4 for ".PRM" = 79, the longest name that is accepted.
  const std::string longest(75, 'A');
  const ProgramResult ok = runWithKeys("kvsetup", dir.path(), kSetupDefaultKeys, {longest});
  EXPECT_EQ(ok.exitCode, 0);
  EXPECT_EQ(board.readFile(longest + ".PRM").size(), 998u);
}

TEST(KvsetupFileName, MissingDirectoryLosesTheSetup) {
  TempDir dir;
  // NODIR does not exist, so the whole dialogue runs and only the final write fails.
  const ProgramResult r = runWithKeys("kvsetup", dir.path(), kSetupDefaultKeys, {"NODIR\\MAIN"});
  EXPECT_TRUE(endsWith(r.output,
                       "Writing file to disk\n\n"
                       "Could not open NODIR\\MAIN.PRM.  All setup is lost!\n\n"))
      << r.output;
  EXPECT_EQ(r.exitCode, 1);
}

}  // namespace
}  // namespace korvale
