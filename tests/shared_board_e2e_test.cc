// A board shared by several users, as a multi-node board runs: root's cron compiles the
// indexes, the board's user (nobody here) updates them, and a sysop runs setup under umask
// 077. The board is set up as the README advises: one group for all (nogroup here), the
// setgid bit on its directories, umask 002 for the board's runs. Every file the programs
// replace keeps its mode, owner and group, so that each user can go on using it; a file made
// new gets the umask's rule.
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/keyed_run.h"
#include "tests/postscan_opening.h"
#include "tests/program_runner.h"
#include "tests/temp_dir.h"
#include "text/format.h"
#include "tools/board_builder.h"

namespace korvale {
namespace {

enum class User { kRoot, kNobody };

// A run of a program with the umask given, keys as its input.
ProgramRun withUmask(const char* umask, const std::string& program,
                     std::vector<std::string> arguments, std::string keys) {
  ProgramRun run;
  run.program = "/bin/sh";
  run.arguments = {"-c", std::string("umask ") + umask + " && exec \"$0\" \"$@\"",
                   programPath(program)};
  run.arguments.insert(run.arguments.end(), arguments.begin(), arguments.end());
  run.input = std::move(keys);
  return run;
}

// "MODE OWNER:GROUP" of a file, mode in octal.
std::string attributesOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return "missing";
  return formatText("%04o %u:%u", st.st_mode & 07777, st.st_uid, st.st_gid);
}

TEST(SharedBoard, EveryUserKeepsTheUseOfWhatAnotherReplaced) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as another user";
  const passwd* nobodyUser = ::getpwnam("nobody");
  const group* boardGroup = ::getgrnam("nogroup");
  ASSERT_NE(nobodyUser, nullptr);
  ASSERT_NE(boardGroup, nullptr);
  const uid_t nobody = nobodyUser->pw_uid;
  const gid_t gid = boardGroup->gr_gid;
  auto uidOf = [nobody](User u) { return u == User::kRoot ? 0u : static_cast<unsigned>(nobody); };
  auto shared = [&](User owner) { return formatText("0664 %u:%u", uidOf(owner), gid); };

  const struct {
    const char* name;
    User compiles;         // -C, under umask 002
    User updatesAndSetup;  // -U under umask 002, then kvsetup under umask 077
    User indexOwner;       // of the indexes before the compile
    User indexOwnerAfter;
    User paramOwner;  // of KORVALE.PRM before setup
    User paramOwnerAfter;
  } cases[] = {
      // Root gives a replacement the old owner, group and mode.
      {"root compiles, nobody updates", User::kRoot, User::kNobody, User::kNobody, User::kNobody,
       User::kRoot, User::kNobody},
      // A user cannot give a file away, but keeps its group, of which they are a member.
      {"nobody compiles, root updates", User::kNobody, User::kRoot, User::kRoot, User::kNobody,
       User::kNobody, User::kNobody},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const BoardBuilder board(dir.path());
    board.writeParamFile(ParamRecord{});
    board.writeAreaFile(
        {makeArea("A\\", "Area A"), makeArea("B\\", "Area B"), makeArea("NEW\\", "New area")});
    board.writeMessage("A", 1, "Alice", 0);
    board.writeMessage("A", 2, "Bob", 0);
    board.writeMessage("B", 1, "Carol", 0);
    board.writeMessage("NEW", 1, "Dave", 0);
    board.writeIndex("A", {{"Stale", 0}});
    board.writeIndex("B", {{"Stale", 0}});
    // Every directory the group's and setgid, every file the group's and writable by it.
    auto share = [&](const std::string& path, User owner) {
      const bool directory = std::filesystem::is_directory(path);
      EXPECT_EQ(::chown(path.c_str(), uidOf(owner), gid), 0) << path;
      EXPECT_EQ(::chmod(path.c_str(), directory ? 02775 : 0664), 0) << path;
    };
    share(dir.path(), User::kRoot);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
      share(entry.path(), User::kNobody);
    }
    share(board.path("A/POSTSCAN.IDX"), c.indexOwner);
    share(board.path("B/POSTSCAN.IDX"), c.indexOwner);
    share(board.path("KORVALE.PRM"), c.paramOwner);
    auto run = [&](User user, const char* umask, const std::string& program,
                   std::vector<std::string> arguments, std::string keys = "") {
      ProgramRun r = withUmask(umask, program, std::move(arguments), std::move(keys));
      r.directory = dir.path();
      return user == User::kRoot ? runProgram(r) : runProgramAsNobody(r);
    };

    const ProgramResult compiled = run(c.compiles, "002", "postscan", {"-C"});
    EXPECT_EQ(compiled.output, kPostscanOpening +
                                   "Compiling area    0 (Area A) High Message #    2\r\n"
                                   "Compiling area    1 (Area B) High Message #    1\r\n"
                                   "Compiling area    2 (New area) High Message #    1\r\n"
                                   "All indexes compiled\r\n");
    EXPECT_EQ(attributesOf(board.path("A/POSTSCAN.IDX")), shared(c.indexOwnerAfter));
    EXPECT_EQ(attributesOf(board.path("B/POSTSCAN.IDX")), shared(c.indexOwnerAfter));
    // Made new: the run's owner, the directory's group (setgid), the umask's mode.
    EXPECT_EQ(attributesOf(board.path("NEW/POSTSCAN.IDX")), shared(c.compiles));

    board.writeMessage("A", 3, "Erin", 0);
    board.writeMessage("B", 2, "Frank", 0);
    board.writeMessage("NEW", 2, "Grace", 0);
    for (const char* message : {"A/3.MSG", "B/2.MSG", "NEW/2.MSG"}) {
      share(board.path(message), User::kNobody);
    }
    const ProgramResult updated = run(c.updatesAndSetup, "002", "postscan", {"-U"});
    EXPECT_EQ(updated.output, kPostscanOpening +
                                  "Updating area    0 (Area A) High Message #    3\r\n"
                                  "Updating area    1 (Area B) High Message #    2\r\n"
                                  "Updating area    2 (New area) High Message #    2\r\n"
                                  "All indexes Updated\r\n");
    EXPECT_EQ(board.readFile("A/POSTSCAN.IDX"),
              indexBytes({{"Alice", 0}, {"Bob", 0}, {"Erin", 0}}));
    EXPECT_EQ(board.readFile("B/POSTSCAN.IDX"), indexBytes({{"Carol", 0}, {"Frank", 0}}));
    EXPECT_EQ(board.readFile("NEW/POSTSCAN.IDX"), indexBytes({{"Dave", 0}, {"Grace", 0}}));
    EXPECT_EQ(attributesOf(board.path("A/POSTSCAN.IDX")), shared(c.indexOwnerAfter));
    // The update replaced the index the compile made: root keeps its owner, a user takes it.
    EXPECT_EQ(attributesOf(board.path("NEW/POSTSCAN.IDX")),
              shared(c.updatesAndSetup == User::kRoot ? c.compiles : c.updatesAndSetup));

    const ProgramResult setup =
        run(c.updatesAndSetup, "077", "kvsetup", {}, "y" + kSetupDefaultKeys);
    EXPECT_TRUE(setup.output.ends_with("KORVALE.PRM file created!\n\n")) << setup.output;
    EXPECT_EQ(board.readFile("KORVALE.PRM").substr(0, 9), std::string("My Board\0", 9));
    EXPECT_EQ(attributesOf(board.path("KORVALE.PRM")), shared(c.paramOwnerAfter));
  }
}

}  // namespace
}  // namespace korvale
