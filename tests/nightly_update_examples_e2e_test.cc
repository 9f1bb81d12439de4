// The nightly index update of examples/ as cron and systemd run it: the crontab line's
// command and the update service's ExecStart, each by /bin/sh in a board, with the board's
// directory in place of /srv/bbs and the built postscan in place of the installed one. A run
// without a fault stays silent under cron and succeeds under systemd. A run that failed, or
// could not index an area, reaches the sysop: cron mails what the line prints, and the unit
// fails, with postscan's lines in its journal.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "tests/postscan_opening.h"
#include "tests/program_runner.h"
#include "tests/temp_dir.h"
#include "text/format.h"
#include "tools/board_builder.h"

namespace korvale {
namespace {

std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// The example's board and program made the test's.
std::string forBoard(const std::string& command, const std::string& board) {
  return replaceAll(replaceAll(command, std::string(KORVALE_INSTALL_BINDIR) + "/postscan",
                               programPath("postscan")),
                    "/srv/bbs", board);
}

// The command of the crontab line, as cron hands it to /bin/sh: after the five time fields,
// with each \% read as %. A % without its backslash would end the command there.
std::string cronCommand(const std::string& board) {
  std::istringstream lines(readText(std::string(KORVALE_EXAMPLES_DIR) + "/postscan-update.cron"));
  std::string line;
  while (std::getline(lines, line) && (line.empty() || line[0] == '#')) {
  }
  std::istringstream fields(line);
  std::string field;
  for (int i = 0; i < 5; ++i) fields >> field;
  std::string command;
  std::getline(fields >> std::ws, command);
  EXPECT_EQ(replaceAll(command, "\\%", "").find('%'), std::string::npos) << command;
  return forBoard(replaceAll(command, "\\%", "%"), board);
}

// The service's ExecStart script, as systemd hands it to /bin/sh -c: with $$ read as $ and
// %% as %. A lone $ or % would be systemd's own expansion, not the shell's.
std::string serviceScript(const std::string& board) {
  const std::string unit =
      readText(std::string(KORVALE_EXAMPLES_DIR) + "/systemd/postscan-update.service");
  const std::string start = "\nExecStart=/bin/sh -c '";
  const size_t from = unit.find(start);
  EXPECT_NE(from, std::string::npos) << unit;
  if (from == std::string::npos) return "";
  const size_t begin = from + start.size();
  const std::string script = unit.substr(begin, unit.find("'\n", begin) - begin);
  const std::string bare = replaceAll(replaceAll(script, "$$", ""), "%%", "");
  EXPECT_EQ(bare.find_first_of("$%"), std::string::npos) << script;
  return forBoard(replaceAll(replaceAll(script, "$$", "$"), "%%", "%"), board);
}

std::string updating(const std::string& name, int highest) {
  return formatText("Updating area %4d (%s) High Message # %4d\r\n", 0, name.c_str(), highest);
}
std::string errorCreating(const std::string& name) {
  return formatText("Error creating index in area %4d (%s)\r\n", 0, name.c_str());
}
const std::string kUpdated = "All indexes Updated\r\n";

TEST(NightlyUpdateExamples, OnlyAFaultReachesTheSysop) {
  struct Case {
    const char* name;
    std::function<void(const BoardBuilder&)> prepare;
    int postscanExitCode;
    std::string postscanOutput;
    bool fault;
  } cases[] = {
      {"indexes updated",
       [](const BoardBuilder& board) {
         board.writeAreaFile({makeArea("MSGS\\", "General")});
         board.writeMessage("MSGS", 1, "Joe Caller", 0);
       },
       0, kPostscanOpening + updating("General", 1) + kUpdated, false},
      {"area file missing", [](const BoardBuilder&) {}, 1,
       kPostscanOpening + "MSGAREA.QOR Not found!\r\n", true},
      {"an index that cannot be written",
       [](const BoardBuilder& board) {
         board.writeAreaFile({makeArea("MSGS\\", "General")});
         board.writeMessage("MSGS", 1, "Joe Caller", 0);
         board.writeIndex("MSGS", {});
         board.makeReadOnly("MSGS/POSTSCAN.IDX");
       },
       0, kPostscanOpening + errorCreating("General") + kUpdated, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      SCOPED_TRACE("cron");
      TempDir dir;
      c.prepare(BoardBuilder(dir.path()));
      const ProgramResult r = runProgram({"/bin/sh", {"-c", cronCommand(dir.path())}, "/", {}, ""});
      EXPECT_EQ(r.output, c.fault ? formatText("postscan -U in %s: exit code %d\n",
                                               dir.path().c_str(), c.postscanExitCode) +
                                        c.postscanOutput
                                  : "");
      EXPECT_EQ(r.errors, "");
    }
    {
      SCOPED_TRACE("systemd");
      TempDir dir;
      c.prepare(BoardBuilder(dir.path()));
      const ProgramResult r = runProgram({"/bin/sh",
                                          {"-c", serviceScript(dir.path())},
                                          dir.path(),
                                          {{"KORVALE_DRIVE_C", dir.path()}},
                                          ""});
      EXPECT_EQ(r.output, c.postscanOutput);
      EXPECT_EQ(r.exitCode, c.fault ? 1 : 0);
    }
  }
}

}  // namespace
}  // namespace korvale
