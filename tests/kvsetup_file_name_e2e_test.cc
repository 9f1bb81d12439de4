// The name under which KVSETUP writes the parameter file.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/program_runner.h"
#include "tests/temp_dir.h"
#include "tools/board_builder.h"

namespace korvale {
namespace {

// Runs a built program in directory with the given keys as its standard input.
ProgramResult run(const std::string& program, const std::string& directory, std::string input,
                  std::vector<std::string> arguments = {},
                  std::map<std::string, std::string> environment = {}) {
  ProgramRun job;
  job.program = program;
  job.arguments = std::move(arguments);
  job.directory = directory;
  job.environment = std::move(environment);
  job.input = std::move(input);
  return runProgram(job);
}

// A complete dialogue that takes every default it can ("\r" is Enter).
const std::string kKeys = "My Board\rjoe sysop\r\rn" + std::string(10, '\r') + "5" + "\r" +
                          "\r\r\r" + "\r\r\r\r" + "nnnnn" + "n";

bool endsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(KvsetupFileName, ArgumentIsCutAtItsFirstDot) {
  const struct {
    std::vector<std::string> arguments;
    const char* dosName;  // as the messages show it
    const char* hostFile;
  } cases[] = {
      {{}, "KORVALE.PRM", "KORVALE.PRM"},
      {{"SETUP.CFG"}, "SETUP.PRM", "SETUP.PRM"},
      {{"SETUP.CFG", "OTHER"}, "SETUP.PRM", "SETUP.PRM"},
      {{"SUB.DIR\\BOARD.CFG"}, "SUB.PRM", "SUB.PRM"},  // a dot in a directory part cuts too
      {{"BOARDS\\MAIN"}, "BOARDS\\MAIN.PRM", "BOARDS/MAIN.PRM"},
      {{"C:\\BOARDS\\MAIN"}, "C:\\BOARDS\\MAIN.PRM", "BOARDS/MAIN.PRM"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dosName);
    TempDir dir;
    const BoardBuilder board(dir.path());
    board.makeDirectory("BOARDS");
    board.makeDirectory("SUB.DIR");
    const ProgramResult r =
        run("kvsetup", dir.path(), kKeys, c.arguments, {{"KORVALE_DRIVE_C", dir.path()}});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.output.find(std::string("Creating KORVALE Parameter file ") + c.dosName + "\n\n"),
              std::string::npos);
    EXPECT_TRUE(endsWith(r.output, std::string(c.dosName) + " file created!\n\n")) << r.output;
    EXPECT_EQ(board.readFile(c.hostFile).size(), 998u);
  }
}

TEST(KvsetupFileName, NameLongerThanSeventyNineCharactersIsRefused) {
  TempDir dir;
  const BoardBuilder board(dir.path());
  const std::string name(76, 'A');  // 80 characters with ".PRM"
  const ProgramResult r = run("kvsetup", dir.path(), kKeys, {name + ".CFG"});
  EXPECT_EQ(r.output,
            "The parameter file name " + name + ".PRM is too long (at most 79 characters).\n");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_FALSE(board.exists(name + ".PRM"));

  const std::string longest(75, 'A');
  const ProgramResult ok = run("kvsetup", dir.path(), kKeys, {longest});
  EXPECT_EQ(ok.exitCode, 0);
  EXPECT_EQ(board.readFile(longest + ".PRM").size(), 998u);
}

TEST(KvsetupFileName, MissingDirectoryLosesTheSetup) {
  TempDir dir;
  const ProgramResult r = run("kvsetup", dir.path(), kKeys, {"NODIR\\MAIN"});
  EXPECT_TRUE(endsWith(r.output,
                       "Writing file to disk\n\n"
                       "Could not open NODIR\\MAIN.PRM.  All setup is lost!\n\n"))
      << r.output;
  EXPECT_EQ(r.exitCode, 1);
}

}  // namespace
}  // namespace korvale
