/*
 * Tests ReplacementFiles on a real directory built by BoardBuilder and on a VirtualDisk that can
 * refuse opens, keep only 8.3 names, and record its calls and contents.
 */
#include "dos/replacement_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "tests/temp_dir.h"
#include "tests/virtual_disk.h"
#include "tools/board_builder.h"

namespace korvale {
namespace {

class ReplacementFilesOnDisk : public testing::Test {
 protected:
  // Each test gets a fresh temporary directory that holds an empty Msgs directory.
  ReplacementFilesOnDisk() : board_(dir_.path()) { board_.makeDirectory("Msgs"); }

  TempDir dir_;
  BoardBuilder board_;
  RealDiskInterface disk_;
};

TEST_F(ReplacementFilesOnDisk, AReplacementIsAllOrNothing) {
  ReplacementFiles files(disk_);
  board_.writeFile("Msgs/postscan.idx", "old index");
  const std::string target = board_.path("Msgs/postscan.idx");
  Replacement r = files.create(target);
  ASSERT_NE(r.file, nullptr);
  ASSERT_TRUE(r.file->writeAt(0, "new", 3));
  // Before commit the target still holds its old bytes, because the new ones went to a separate
  // file.
  EXPECT_EQ(board_.readFile("Msgs/postscan.idx"), "old index");
  ASSERT_TRUE(files.commit(&r));
  EXPECT_EQ(board_.readFile("Msgs/postscan.idx"), "new");

  Replacement dropped = files.create(target);
  ASSERT_NE(dropped.file, nullptr);
  // A discarded replacement leaves no temporary name behind: the listing of Msgs shows only the
  // target, whose contents stay as committed.
  files.discard(&dropped);
  std::vector<std::string> names;
  std::vector<EntryKind> kinds;
  disk_.listDirectory(board_.path("Msgs"), &names, &kinds);
  EXPECT_EQ(names, std::vector<std::string>{"postscan.idx"});
  EXPECT_EQ(board_.readFile("Msgs/postscan.idx"), "new");
}

TEST_F(ReplacementFilesOnDisk, AReplacementKeepsTheOldFilesModeOwnerAndGroup) {
  // Giving the file to uid and gid 65534 with chown needs root, so the test is skipped otherwise.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a file away";
  const std::string index = board_.path("Msgs/POSTSCAN.IDX");
  board_.writeFile("Msgs/POSTSCAN.IDX", "old");
  ASSERT_EQ(::chown(index.c_str(), 65534, 65534), 0);
  ASSERT_EQ(::chmod(index.c_str(), 0640), 0);
  ReplacementFiles files(disk_);
  Replacement r = files.create(index);
  ASSERT_NE(r.file, nullptr);
  ASSERT_TRUE(r.file->writeAt(0, "new", 3));
  ASSERT_TRUE(files.commit(&r));
  struct stat st {};
  ASSERT_EQ(::stat(index.c_str(), &st), 0);
  // commit copies the old file's mode, owner and group to the new file through keepAttributesOf
  // before the rename.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 65534u);
  EXPECT_EQ(board_.readFile("Msgs/POSTSCAN.IDX"), "new");
}

// Where the directory takes no new name, the target is written in place: a run ended half-way
// leaves old bytes where new ones were not yet written, and the length is set last.
TEST(ReplacementFiles, InPlaceTheNewBytesGoOverTheOldAndTheLengthComesLast) {
  const struct {
    const char* name;
    std::string old;
    std::vector<std::string> writes;  // one after the other from offset 0
    std::string halfWay;              // after the first write
    std::string last;
  } cases[] = {
      {"shorter", "old old old old", {"new", "NEW"}, "new old old old", "newNEW"},
      {"longer", "old", {"new new", " and more"}, "new new", "new new and more"},
      {"empty", "old old", {}, "old old", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VirtualDisk disk;
    disk.addFile("MSGS/POSTSCAN.IDX", c.old);
    // With opens in MSGS refused with EACCES and the target existing, create falls back to writing
    // the target in place.
    disk.failOpens("MSGS/.", EACCES);
    ReplacementFiles files(disk);
    Replacement r = files.create("MSGS/POSTSCAN.IDX");
    ASSERT_NE(r.file, nullptr);
    ASSERT_TRUE(r.inPlace);
    uint64_t offset = 0;
    for (const std::string& bytes : c.writes) {
      ASSERT_TRUE(r.file->writeAt(offset, bytes.data(), bytes.size()));
      // With old bytes "old old old old", writing "new" at 0 gives "new old old old"; the length
      // stays 15 until commit.
      if (offset == 0) {
        EXPECT_EQ(disk.contents("MSGS/POSTSCAN.IDX"), c.halfWay);
      }
      offset += bytes.size();
    }
    ASSERT_TRUE(files.commit(&r));
    EXPECT_EQ(disk.contents("MSGS/POSTSCAN.IDX"), c.last);
    // The last two calls must set the length to the furthest end written and then sync; with no
    // writes that end is 0, so the file is emptied.
    const std::vector<std::string> tail(disk.calls().end() - 2, disk.calls().end());
    EXPECT_EQ(tail, (std::vector<std::string>{
                        "length MSGS/POSTSCAN.IDX " + std::to_string(c.last.size()),
                        "sync MSGS/POSTSCAN.IDX"}));
    EXPECT_EQ(disk.filePaths(), std::vector<std::string>{"MSGS/POSTSCAN.IDX"});
  }
}

// Linux's msdos file system refuses a name that does not fit 8.3 (EINVAL).
TEST(ReplacementFiles, AFileSystemOfShortNamesGetsAnEightThreeTemporaryName) {
  // A target in a subdirectory and one at the top level each get a short name in their own
  // directory.
  for (const std::string target : {"MSGS/POSTSCAN.IDX", "KORVALE.PRM"}) {
    SCOPED_TRACE(target);
    VirtualDisk disk;
    disk.keepOnly83Names();
    disk.addFile("MSGS/POSTSCAN.IDX", "old");
    disk.addFile("KORVALE.PRM", "old");
    ReplacementFiles files(disk);
    Replacement r = files.create(target);
    ASSERT_NE(r.file, nullptr);
    ASSERT_FALSE(r.inPlace);
    // The hidden name took the first number.
    const std::string directory = target.find('/') == std::string::npos ? "" : "MSGS/";
    // The short name prints the low 32 bits of the number as eight upper-case hex digits, so 2
    // becomes 00000002, followed by .$$$.
    EXPECT_EQ(r.tempPath, directory + "00000002.$$$");
    ASSERT_TRUE(r.file->writeAt(0, "new", 3));
    ASSERT_TRUE(files.commit(&r));
    EXPECT_EQ(disk.contents(target), "new");
    // After commit only the two original files remain, because the temporary name was renamed onto
    // the target.
    EXPECT_EQ(disk.filePaths(), (std::vector<std::string>{"KORVALE.PRM", "MSGS/POSTSCAN.IDX"}));
  }
}

}  // namespace
}  // namespace korvale
