// Index maintenance run by a user who may read some of the board but not write it, as a
// door's user under cron or setpriv indexes what the mail tosser's user wrote: the index
// tells what the direct scan finds, and a directory it may not list keeps its index.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "tests/line_board.h"
#include "tests/postscan_opening.h"
#include "tests/program_runner.h"
#include "text/format.h"

namespace korvale {
namespace {

constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;

std::string areaStart(bool compile, int area, const std::string& name, int highest) {
  return formatText(compile ? "Compiling area %4d (%s) High Message # %4d\r\n"
                            : "Updating area %4d (%s) High Message # %4d\r\n",
                    area, name.c_str(), highest);
}

// A board for Joe Caller at the local keyboard, made by root and then handed to nobody, who
// runs the programs in it; single files and directories are then given back to root with
// the modes a test needs.
class Board {
 public:
  explicit Board(const std::vector<AreaRecord>& areas) : board_("0", "QRX", areas) {}
  const BoardBuilder& files() const { return board_.files(); }

  // Everything so far belongs to nobody (the board's root directory too).
  void giveToNobody() const {
    own(board_.path(), kNobody, kNogroup);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(board_.path())) {
      own(entry.path().string(), kNobody, kNogroup);
    }
  }
  // A path of the board that belongs to root with the given mode.
  void rootOwns(const std::string& relative, mode_t mode) const {
    own(files().path(relative), 0, 0);
    EXPECT_EQ(::chmod(files().path(relative).c_str(), mode), 0) << relative;
  }

  ProgramResult runAsNobody(std::vector<std::string> args) const {
    return runProgramAsNobody({"postscan", std::move(args), board_.path(), {}, "", 60});
  }

 private:
  static void own(const std::string& path, uid_t user, gid_t group) {
    EXPECT_EQ(::lchown(path.c_str(), user, group), 0) << path;
  }

  LineBoard board_;
};

TEST(IndexMaintenanceAccess, MessagesTheRunMayOnlyReadAreIndexedAsTheScanFindsThem) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make files of two users";
  for (const bool compile : {true, false}) {
    SCOPED_TRACE(compile ? "-C" : "-U");
    // The same messages in an area that gets an index and in one searched message by message.
    Board b({makeArea("IDX\\", "Indexed"), makeArea("SCAN\\", "Scanned")});
    for (const char* area : {"IDX", "SCAN"}) {
      b.files().writeMessage(area, 1, "Joe Caller", 0);
      b.files().writeMessage(area, 2, "Joe Caller", MessageHeader::kPrivate);
      b.files().writeMessage(area, 3, "Joe Caller", 0);
      b.files().writeMessage(area, 4, "Joe Caller", 0);
    }
    b.giveToNobody();
    for (const char* area : {"IDX", "SCAN"}) {
      const std::string dir(area);
      EXPECT_EQ(::chmod(b.files().path(dir + "/2.MSG").c_str(), 0444), 0);  // DOS read-only
      b.rootOwns(dir + "/3.MSG", 0644);  // the tosser's: readable, not writable
      b.rootOwns(dir + "/4.MSG", 0600);  // not even readable
    }

    const ProgramResult maintained = b.runAsNobody({compile ? "-C" : "-U", "-X1"});
    EXPECT_EQ(maintained.output,
              kPostscanOpening + areaStart(compile, 0, "Indexed", 4) +
                  "Skipping Area Number 1\r\n" +
                  (compile ? "All indexes compiled\r\n" : "All indexes Updated\r\n"));
    EXPECT_EQ(maintained.exitCode, 0);
    EXPECT_EQ(
        b.files().readFile("IDX/POSTSCAN.IDX"),
        indexBytes(
            {{"Joe Caller", 0}, {"Joe Caller", MessageHeader::kPrivate}, {"Joe Caller", 0}, {}}));

    const ProgramResult search = b.runAsNobody({});
    const std::string found = "\r\nMessages: 1,2p,3\r\n";
    EXPECT_NE(search.output.find("\rArea # 0  : Indexed                       " + found +
                                 "\rArea # 1  : Scanned                       " + found),
              std::string::npos)
        << search.output;
    EXPECT_NE(search.output.find("Found 6 messages for you!\r\n"), std::string::npos);
  }
}

TEST(IndexMaintenanceAccess, ADirectoryThatCannotBeListedKeepsItsIndex) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a directory nobody cannot list";
  for (const bool compile : {true, false}) {
    SCOPED_TRACE(compile ? "-C" : "-U");
    Board b({makeArea("LOCKED\\", "Locked"), makeArea("NEXT\\", "Next")});
    b.files().writeMessage("LOCKED", 1, "Someone", 0);
    b.files().writeMessage("LOCKED", 2, "Someone", 0);
    const std::string old = indexBytes({{"Kept", 0}});
    b.files().writeFile("LOCKED/POSTSCAN.IDX", old);
    b.files().writeMessage("NEXT", 1, "Someone", 0);
    b.giveToNobody();
    // Names in it can be opened, made and removed, but it cannot be listed.
    b.rootOwns("LOCKED", 0733);

    const ProgramResult r = b.runAsNobody({compile ? "-C" : "-U"});
    EXPECT_EQ(r.output, kPostscanOpening + "Error reading directory of area    0 (Locked)\r\n" +
                            areaStart(compile, 1, "Next", 1) +
                            (compile ? "All indexes compiled\r\n" : "All indexes Updated\r\n"));
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(b.files().readFile("LOCKED/POSTSCAN.IDX"), old);
    EXPECT_EQ(b.files().readFile("NEXT/POSTSCAN.IDX"), indexBytes({{"Someone", 0}}));
  }
}

}  // namespace
}  // namespace korvale
