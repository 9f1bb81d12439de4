#include "dos/dos_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "tests/temp_dir.h"
#include "tests/virtual_disk.h"
#include "tools/board_builder.h"

namespace korvale {
namespace {

TEST(SplitDosPath, SeparatorsAndDriveLetters) {
  DriveMap drives;
  drives.set('c', "/srv/board");
  struct Case {
    const char* dos;
    const char* root;
    std::vector<std::string> names;
  } cases[] = {
      {"C:\\QOR\\KORVALE.SYS", "/srv/board", {"QOR", "KORVALE.SYS"}},
      {"c:/qor/", "/srv/board", {"qor"}},
      {"D:\\MSGS\\", "/", {"MSGS"}},
      {"MSGS\\\\1.MSG", "", {"MSGS", "1.MSG"}},
      {"\\ABS\\X", "/", {"ABS", "X"}},
      {".\\KORVALE.SYS", "", {".", "KORVALE.SYS"}},
      {"C:", "/srv/board", {}},
      {"", "", {}},
      // ".." at a drive's root stays there, as on DOS; "." goes.
      {"C:\\..\\OUTSIDE\\", "/srv/board", {"OUTSIDE"}},
      {"C:\\QOR\\..\\..\\..\\X", "/srv/board", {"X"}},
      {"C:\\QOR\\.\\..\\MSGS\\.\\1.MSG", "/srv/board", {"MSGS", "1.MSG"}},
      {"D:..", "/", {}},
      // Without a drive letter the host follows them.
      {"..\\X", "", {"..", "X"}},
      {"\\..\\X", "/", {"..", "X"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dos);
    const DosPathParts parts = splitDosPath(c.dos, drives);
    EXPECT_EQ(parts.root, c.root);
    EXPECT_EQ(parts.names, c.names);
  }
}

class DosFilesOnDisk : public testing::Test {
 protected:
  DosFilesOnDisk() : board_(dir_.path()) {
    board_.writeFile("Msgs/Area1/1.msg", "one");
    board_.writeFile("Msgs/Area1/2.MSG", "two");
    board_.writeFile("Msgs/Area1/3.Msg", "three");
    board_.writeFile("Msgs/Area1/3.msg", "three lower");
    board_.writeFile("Msgs/Area1/notes.txt", "notes");
    board_.writeFile("Msgs/Area1/.hidden.msg", "hidden");
    board_.makeDirectory("Msgs/Area1/99.MSG");
    board_.writeFile("Msgs/Area1/LOCKED.IDX", "locked");
    board_.makeReadOnly("Msgs/Area1/LOCKED.IDX");
    drives_.set('C', dir_.path());
  }

  TempDir dir_;
  BoardBuilder board_;
  RealDiskInterface disk_;
  DriveMap drives_;
};

TEST_F(DosFilesOnDisk, LooksUpEachPartRegardlessOfCase) {
  DosFiles files(disk_, drives_);
  const std::string base = dir_.path() + "/Msgs/Area1/";
  EXPECT_EQ(files.resolve("C:\\MSGS\\AREA1\\1.MSG"), base + "1.msg");
  EXPECT_EQ(files.resolve("c:/msgs/area1/2.msg"), base + "2.MSG");
  // Exact match first, then the first case-insensitive match in byte order.
  EXPECT_EQ(files.resolve("C:\\MSGS\\AREA1\\3.msg"), base + "3.msg");
  EXPECT_EQ(files.resolve("C:\\MSGS\\AREA1\\3.MSG"), base + "3.Msg");
  // Nothing matches: the name as given.
  EXPECT_EQ(files.resolve("C:\\MSGS\\AREA1\\NEW.IDX"), base + "NEW.IDX");
  EXPECT_EQ(files.resolve("C:\\NOPE\\X"), dir_.path() + "/NOPE/X");
}

TEST_F(DosFilesOnDisk, OpensAndCreatesThroughTheLookup) {
  DosFiles files(disk_, drives_);
  auto file = files.open("C:\\MSGS\\AREA1\\1.MSG", OpenMode::kRead);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->length(), 3);
  EXPECT_EQ(files.open("C:\\MSGS\\AREA1\\4.MSG", OpenMode::kRead), nullptr);
  // A directory is no file: it cannot be read or updated.
  auto directory = files.open("C:\\MSGS\\AREA1\\99.MSG", OpenMode::kRead);
  char byte;
  EXPECT_TRUE(directory == nullptr || directory->readAt(0, &byte, 1) < 0);
  EXPECT_EQ(files.open("C:\\MSGS\\AREA1\\99.MSG", OpenMode::kUpdate), nullptr);

  // A created file matches an existing one of another case instead of making a second.
  auto created = files.open("C:\\MSGS\\AREA1\\NOTES.TXT", OpenMode::kCreate);
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(created->length(), 0);
  EXPECT_FALSE(board_.exists("Msgs/Area1/NOTES.TXT"));
  // A new name is created as DOS formed it, and later lookups find it.
  ASSERT_NE(files.open("C:\\MSGS\\AREA1\\POSTSCAN.IDX", OpenMode::kCreate), nullptr);
  EXPECT_TRUE(board_.exists("Msgs/Area1/POSTSCAN.IDX"));
  EXPECT_EQ(files.resolve("C:\\MSGS\\AREA1\\postscan.idx"),
            dir_.path() + "/Msgs/Area1/POSTSCAN.IDX");
}

TEST_F(DosFilesOnDisk, AFilesLengthFollowsItsOwnWrites) {
  DosFiles files(disk_, drives_);
  auto updated = files.open("C:\\MSGS\\AREA1\\NOTES.TXT", OpenMode::kUpdate);
  ASSERT_NE(updated, nullptr);
  EXPECT_EQ(updated->length(), 5);
  ASSERT_TRUE(updated->writeAt(9, "x", 1));
  EXPECT_EQ(updated->length(), 10);
  auto created = files.open("C:\\MSGS\\AREA1\\NEW.IDX", OpenMode::kCreate);
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(created->length(), 0);
  ASSERT_TRUE(created->writeAt(0, "abc", 3));
  EXPECT_EQ(created->length(), 3);
  DosFiles::Replacement replacement = files.createReplacement("C:\\MSGS\\AREA1\\2.MSG");
  ASSERT_NE(replacement.file, nullptr);
  EXPECT_EQ(replacement.file->length(), 0);
  ASSERT_TRUE(replacement.file->writeAt(0, "four", 4));
  EXPECT_EQ(replacement.file->length(), 4);
  files.discard(&replacement);
}

TEST_F(DosFilesOnDisk, ListedEntriesAreReadFromTheirStart) {
  ASSERT_EQ(::mkfifo(board_.path("Msgs/Area1/7.MSG").c_str(), 0644), 0);
  struct Case {
    const char* name;
    EntryKind kind;  // what a listing said
    int64_t count;
    std::string bytes;
  } cases[] = {
      {"3.Msg", EntryKind::kRegular, 5, "three"},
      {"3.msg", EntryKind::kUnknown, 8, "three lo"},  // the buffer's size at most
      {"99.MSG", EntryKind::kOther, -1, ""},           // a directory
      {"99.MSG", EntryKind::kUnknown, -1, ""},         // a directory the listing did not tell
      {"7.MSG", EntryKind::kUnknown, -1, ""},          // a FIFO: refused, without waiting
      {"5.MSG", EntryKind::kRegular, -1, ""},          // gone since the listing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DosFiles files(disk_, drives_);
    char buffer[8];
    const int64_t n =
        files.readListed(dir_.path() + "/Msgs/Area1/" + c.name, c.kind, buffer, sizeof buffer);
    EXPECT_EQ(n, c.count);
    EXPECT_EQ(std::string(buffer, static_cast<size_t>(std::max<int64_t>(n, 0))), c.bytes);
  }
}

TEST_F(DosFilesOnDisk, ReadOnlyFilesRefuseUpdateDeleteAndReplaceEvenForRoot) {
  DosFiles files(disk_, drives_);
  const char* locked = "C:\\MSGS\\AREA1\\LOCKED.IDX";
  EXPECT_NE(files.open(locked, OpenMode::kRead), nullptr);
  EXPECT_EQ(files.open(locked, OpenMode::kUpdate), nullptr);
  EXPECT_EQ(files.open(locked, OpenMode::kCreate), nullptr);
  EXPECT_FALSE(files.remove(locked));
  DosFiles::Replacement replacement = files.createReplacement(locked);
  EXPECT_EQ(replacement.file, nullptr);
  EXPECT_EQ(board_.readFile("Msgs/Area1/LOCKED.IDX"), "locked");
}

TEST_F(DosFilesOnDisk, RemoveDeletesTheMatchingFile) {
  DosFiles files(disk_, drives_);
  EXPECT_TRUE(files.remove("C:\\MSGS\\AREA1\\NOTES.TXT"));
  EXPECT_FALSE(board_.exists("Msgs/Area1/notes.txt"));
  EXPECT_FALSE(files.remove("C:\\MSGS\\AREA1\\NOTES.TXT"));
  EXPECT_FALSE(files.remove("C:\\MSGS\\AREA1\\99.MSG"));
}

TEST_F(DosFilesOnDisk, FindsEveryEntryEndingInMsg) {
  DosFiles files(disk_, drives_);
  std::vector<std::string> names;
  ASSERT_TRUE(files.findFiles("C:\\MSGS\\AREA1\\*.msg", &names));
  EXPECT_EQ(names, (std::vector<std::string>{".hidden.msg", "1.msg", "2.MSG", "3.Msg", "3.msg",
                                             "99.MSG"}));
  ASSERT_TRUE(files.findFiles("C:\\MSGS\\AREA1\\3*.MSG", &names));
  EXPECT_EQ(names, (std::vector<std::string>{"3.Msg", "3.msg"}));
  EXPECT_FALSE(files.findFiles("C:\\MSGS\\NOWHERE\\*.msg", &names));
  EXPECT_TRUE(names.empty());
}

TEST_F(DosFilesOnDisk, ADirectorySearchTellsMissingFromUnreadable) {
  // A link that points at itself cannot be opened by anyone, root included.
  ASSERT_EQ(::symlink("Loop", board_.path("Msgs/Loop").c_str()), 0);
  struct Case {
    const char* pattern;
    ListStatus status;
  } cases[] = {
      {"C:\\MSGS\\AREA1\\*.msg", ListStatus::kListed},
      {"C:\\MSGS\\NOWHERE\\*.msg", ListStatus::kNotFound},
      {"C:\\MSGS\\AREA1\\NOTES.TXT\\*.msg", ListStatus::kNotFound},  // a file on the way
      {"C:\\MSGS\\LOOP\\*.msg", ListStatus::kFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    DosFiles files(disk_, drives_);
    size_t names = 0;
    EXPECT_EQ(files.forEachFile(c.pattern, [&names](const std::string&, EntryKind) { ++names; }), c.status);
    EXPECT_EQ(names, c.status == ListStatus::kListed ? 6u : 0u);
  }
}

TEST_F(DosFilesOnDisk, ReplacementIsAllOrNothing) {
  DosFiles files(disk_, drives_);
  board_.writeFile("Msgs/Area1/postscan.idx", "old index");
  DosFiles::Replacement r = files.createReplacement("C:\\MSGS\\AREA1\\POSTSCAN.IDX");
  ASSERT_NE(r.file, nullptr);
  ASSERT_TRUE(r.file->writeAt(0, "new", 3));
  EXPECT_EQ(board_.readFile("Msgs/Area1/postscan.idx"), "old index");
  ASSERT_TRUE(files.commit(&r));
  EXPECT_EQ(board_.readFile("Msgs/Area1/postscan.idx"), "new");

  DosFiles::Replacement dropped = files.createReplacement("C:\\MSGS\\AREA1\\POSTSCAN.IDX");
  ASSERT_NE(dropped.file, nullptr);
  files.discard(&dropped);
  std::vector<std::string> names;
  std::vector<EntryKind> kinds;
  RealDiskInterface().listDirectory(dir_.path() + "/Msgs/Area1", &names, &kinds);
  EXPECT_EQ(std::count_if(names.begin(), names.end(),
                          [](const std::string& n) { return n.find(".new") != n.npos; }),
            0);
}

TEST_F(DosFilesOnDisk, AReplacementKeepsTheOldFilesModeOwnerAndGroup) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a file away";
  const std::string index = board_.path("Msgs/Area1/POSTSCAN.IDX");
  board_.writeFile("Msgs/Area1/POSTSCAN.IDX", "old");
  ASSERT_EQ(::chown(index.c_str(), 65534, 65534), 0);
  ASSERT_EQ(::chmod(index.c_str(), 0640), 0);
  DosFiles files(disk_, drives_);
  DosFiles::Replacement r = files.createReplacement("C:\\MSGS\\AREA1\\POSTSCAN.IDX");
  ASSERT_NE(r.file, nullptr);
  ASSERT_TRUE(r.file->writeAt(0, "new", 3));
  ASSERT_TRUE(files.commit(&r));
  struct stat st {};
  ASSERT_EQ(::stat(index.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 65534u);
  EXPECT_EQ(board_.readFile("Msgs/Area1/POSTSCAN.IDX"), "new");
}

TEST(DosFilesReplacement, ANameAnotherRunHoldsIsNeverTaken) {
  VirtualDisk disk;
  disk.addFile("MSGS/POSTSCAN.IDX", "old");
  // The name the first unique number gives, made by another run sharing the directory.
  disk.addFile("MSGS/.POSTSCAN.IDX.0000000000000001.new", "another run's");
  DosFiles files(disk, DriveMap());
  DosFiles::Replacement r = files.createReplacement("MSGS\\POSTSCAN.IDX");
  ASSERT_NE(r.file, nullptr);
  EXPECT_EQ(r.tempPath, "MSGS/.POSTSCAN.IDX.0000000000000002.new");
  ASSERT_TRUE(r.file->writeAt(0, "new", 3));
  ASSERT_TRUE(files.commit(&r));
  EXPECT_EQ(disk.contents("MSGS/POSTSCAN.IDX"), "new");
  EXPECT_EQ(disk.contents("MSGS/.POSTSCAN.IDX.0000000000000001.new"), "another run's");
}

TEST(DosFilesReplacement, AFileMadeNewKeepsWhatTheRunGivesIt) {
  VirtualDisk disk;
  disk.addDirectory("MSGS");
  DosFiles files(disk, DriveMap());
  DosFiles::Replacement r = files.createReplacement("MSGS\\POSTSCAN.IDX");
  ASSERT_NE(r.file, nullptr);
  ASSERT_TRUE(files.commit(&r));
  for (const std::string& call : disk.calls()) {
    EXPECT_FALSE(call.starts_with("attributes")) << call;
  }
  EXPECT_TRUE(disk.has("MSGS/POSTSCAN.IDX"));
}

// Setup's rebuild deletes the old file before it asks its questions; the new one is made as
// the deleted one was.
TEST(DosFilesReplacement, AFileMadeAgainAfterItsDeleteTakesTheDeletedOnesAttributes) {
  VirtualDisk disk;
  disk.addFile("KORVALE.PRM", "old");
  disk.setAttributes("KORVALE.PRM", 0664, 1000, 50);
  DosFiles files(disk, DriveMap());
  HostEntry was;
  ASSERT_TRUE(files.remove("KORVALE.PRM", &was));
  DosFiles::Replacement r = files.createReplacement("KORVALE.PRM", &was);
  ASSERT_NE(r.file, nullptr);
  ASSERT_TRUE(files.commit(&r));
  const HostEntry entry = disk.stat("KORVALE.PRM");
  EXPECT_EQ(entry.mode, 0664u);
  EXPECT_EQ(entry.owner, 1000u);
  EXPECT_EQ(entry.group, 50u);
}

// Where the directory takes no new name, the target is written in place: a run ended half-way
// leaves old bytes where new ones were not yet written, and the length is set last.
TEST(DosFilesReplacement, InPlaceTheNewBytesGoOverTheOldAndTheLengthComesLast) {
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
    disk.failOpens("MSGS/.", EACCES);
    DosFiles files(disk, DriveMap());
    DosFiles::Replacement r = files.createReplacement("MSGS\\POSTSCAN.IDX");
    ASSERT_NE(r.file, nullptr);
    ASSERT_TRUE(r.inPlace);
    uint64_t offset = 0;
    for (const std::string& bytes : c.writes) {
      ASSERT_TRUE(r.file->writeAt(offset, bytes.data(), bytes.size()));
      if (offset == 0) {
        EXPECT_EQ(disk.contents("MSGS/POSTSCAN.IDX"), c.halfWay);
      }
      offset += bytes.size();
    }
    ASSERT_TRUE(files.commit(&r));
    EXPECT_EQ(disk.contents("MSGS/POSTSCAN.IDX"), c.last);
    const std::vector<std::string> tail(disk.calls().end() - 2, disk.calls().end());
    EXPECT_EQ(tail, (std::vector<std::string>{
                        "length MSGS/POSTSCAN.IDX " + std::to_string(c.last.size()),
                        "sync MSGS/POSTSCAN.IDX"}));
    EXPECT_EQ(disk.filePaths(), std::vector<std::string>{"MSGS/POSTSCAN.IDX"});
  }
}

// Linux's msdos file system refuses a name that does not fit 8.3 (EINVAL).
TEST(DosFilesReplacement, AFileSystemOfShortNamesGetsAnEightThreeTemporaryName) {
  for (const char* target : {"MSGS\\POSTSCAN.IDX", "KORVALE.PRM"}) {
    SCOPED_TRACE(target);
    VirtualDisk disk;
    disk.keepOnly83Names();
    disk.addFile("MSGS/POSTSCAN.IDX", "old");
    disk.addFile("KORVALE.PRM", "old");
    DosFiles files(disk, DriveMap());
    const std::string host = files.resolve(target);
    DosFiles::Replacement r = files.createReplacement(target);
    ASSERT_NE(r.file, nullptr);
    ASSERT_FALSE(r.inPlace);
    // The hidden name took the first number.
    const std::string directory = host.find('/') == std::string::npos ? "" : "MSGS/";
    EXPECT_EQ(r.tempPath, directory + "00000002.$$$");
    ASSERT_TRUE(r.file->writeAt(0, "new", 3));
    ASSERT_TRUE(files.commit(&r));
    EXPECT_EQ(disk.contents(host), "new");
    EXPECT_EQ(disk.filePaths(), (std::vector<std::string>{"KORVALE.PRM", "MSGS/POSTSCAN.IDX"}));
  }
}

TEST(DosFilesDrive, DotDotAtTheDrivesRootStaysInTheDrive) {
  VirtualDisk disk;
  disk.addFile("srv/bbs/OUTSIDE/POSTSCAN.IDX", "outside");
  disk.addFile("srv/bbs/c/OUTSIDE/POSTSCAN.IDX", "inside");
  DriveMap drives;
  drives.set('C', "srv/bbs/c");
  DosFiles files(disk, drives);
  const char* climbing = "C:\\..\\OUTSIDE\\POSTSCAN.IDX";
  EXPECT_EQ(files.resolve(climbing), "srv/bbs/c/OUTSIDE/POSTSCAN.IDX");
  DosFiles::Replacement r = files.createReplacement(climbing);
  ASSERT_NE(r.file, nullptr);
  ASSERT_TRUE(r.file->writeAt(0, "new", 3));
  ASSERT_TRUE(files.commit(&r));
  EXPECT_EQ(disk.contents("srv/bbs/c/OUTSIDE/POSTSCAN.IDX"), "new");
  EXPECT_TRUE(files.remove("C:\\OUTSIDE\\..\\..\\..\\OUTSIDE\\POSTSCAN.IDX"));
  EXPECT_FALSE(disk.has("srv/bbs/c/OUTSIDE/POSTSCAN.IDX"));
  EXPECT_EQ(disk.contents("srv/bbs/OUTSIDE/POSTSCAN.IDX"), "outside");
}

TEST(DosFilesListings, ResolvingManyNamesListsADirectoryOnce) {
  VirtualDisk disk;
  for (int i = 1; i <= 50; ++i) disk.addFile("msgs/" + std::to_string(i) + ".msg", "x");
  DosFiles files(disk, DriveMap());
  for (int i = 1; i <= 50; ++i) {
    ASSERT_NE(files.open("MSGS\\" + std::to_string(i) + ".MSG", OpenMode::kRead), nullptr);
  }
  EXPECT_EQ(disk.listed(), (std::vector<std::string>{"", "msgs"}));
}

TEST(DosFilesListings, ExactNamesNeedNoListing) {
  VirtualDisk disk;
  disk.addFile("MSGS/1.MSG", "x");
  DosFiles files(disk, DriveMap());
  ASSERT_NE(files.open("MSGS\\1.MSG", OpenMode::kRead), nullptr);
  EXPECT_TRUE(disk.listed().empty());
}

TEST(DosFilesListings, NamesSharingTheirFirstEightBytesKeepByteOrder) {
  VirtualDisk disk;
  for (const char* name : {"LONGNAME2.MSG", "longname1.msg", "LONGNAME10.MSG", "LONGNAME.MSG",
                           "LONGNAM.MSG", "LONGNAME1.MSG", "LONGNAME1.MSGX"}) {
    disk.addFile(std::string("d/") + name, "x");
  }
  DosFiles files(disk, DriveMap());
  std::vector<std::string> names;
  ASSERT_TRUE(files.findFiles("D\\LONG*.MSG", &names));
  EXPECT_EQ(names, (std::vector<std::string>{"LONGNAM.MSG", "LONGNAME.MSG", "LONGNAME1.MSG",
                                             "LONGNAME10.MSG", "LONGNAME2.MSG", "longname1.msg"}));
  // Without an exact match the first case-insensitive match in byte order wins, whether the
  // listing is searched from the start (the first few lookups) or through its folded names.
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(files.resolve("D\\LongName1.Msg"), "d/LONGNAME1.MSG");
    EXPECT_EQ(files.resolve("D\\longname1.msg"), "d/longname1.msg");
    EXPECT_EQ(files.resolve("D\\LONGNAME10.msg"), "d/LONGNAME10.MSG");
    EXPECT_EQ(files.resolve("D\\LONGNAME3.MSG"), "d/LONGNAME3.MSG");
  }
}

TEST(DosFilesListings, DirectoryOfAnotherCaseServesEveryLaterOpen) {
  VirtualDisk disk;
  disk.addFile("msgs/1.msg", "one");
  disk.addFile("msgs/2.MSG", "two");
  DosFiles files(disk, DriveMap());
  ASSERT_NE(files.open("MSGS\\1.MSG", OpenMode::kRead), nullptr);
  ASSERT_NE(files.open("MSGS\\2.MSG", OpenMode::kRead), nullptr);
  EXPECT_EQ(files.open("MSGS\\3.MSG", OpenMode::kRead), nullptr);
  // A file created after the directory was listed is found by the next open.
  ASSERT_NE(files.open("MSGS\\POSTSCAN.IDX", OpenMode::kCreate), nullptr);
  EXPECT_TRUE(disk.has("msgs/POSTSCAN.IDX"));
  EXPECT_NE(files.open("Msgs\\postscan.idx", OpenMode::kUpdate), nullptr);
  EXPECT_NE(files.open("MSGS\\postscan.idx", OpenMode::kUpdate), nullptr);
  EXPECT_EQ(disk.listed(), (std::vector<std::string>{"", "msgs", "msgs"}));
}

TEST(DosFilesListings, LargeListingsAreNotKeptBesideANewerOne) {
  for (const int files : {10, 3000}) {
    SCOPED_TRACE(files);
    VirtualDisk disk;
    for (int i = 1; i <= files; ++i) {
      disk.addFile("a/" + std::to_string(i) + ".msg", "x");
      disk.addFile("b/" + std::to_string(i) + ".msg", "x");
    }
    DosFiles dos(disk, DriveMap());
    std::vector<std::string> names;
    for (const char* pattern : {"A\\*.MSG", "B\\*.MSG", "A\\*.MSG"}) {
      ASSERT_TRUE(dos.findFiles(pattern, &names));
      EXPECT_EQ(names.size(), static_cast<size_t>(files));
    }
    // Two small listings both stay; two large ones cannot, so the first is made again.
    const std::vector<std::string> expected = files == 10
                                                  ? std::vector<std::string>{"", "a", "b"}
                                                  : std::vector<std::string>{"", "a", "b", "a"};
    EXPECT_EQ(disk.listed(), expected);
  }
}

}  // namespace
}  // namespace korvale
