/*
 * Tests DosFiles against a real temporary directory and against VirtualDisk, which records the
 * calls and listings made. The fixture builds one message area holding names that differ only in
 * case, a hidden name, a directory named like a message, and a read-only file, and it maps drive C
 * to that area. Each test constructs its own DosFiles, so no listing or mapping carries over. The
 * tests check lookups, opens, deletes, searches, listed reads, replacements, drive confinement and
 * how often directories are listed.
 */
#include "dos/dos_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "tests/temp_dir.h"
#include "tests/virtual_disk.h"
#include "tools/board_builder.h"

namespace korvale {
namespace {

class DosFilesOnDisk : public testing::Test {
 protected:
  DosFilesOnDisk() : board_(dir_.path()) {
    board_.writeFile("Msgs/Area1/1.msg", "one");
    board_.writeFile("Msgs/Area1/2.MSG", "two");
    board_.writeFile("Msgs/Area1/3.Msg", "three");
    // 3.Msg and 3.msg both exist, which needs a host that keeps case; together they decide which
    // match wins.
    board_.writeFile("Msgs/Area1/3.msg", "three lower");
    board_.writeFile("Msgs/Area1/notes.txt", "notes");
    board_.writeFile("Msgs/Area1/.hidden.msg", "hidden");
    // A directory with a message's name, to show that neither opening nor deleting takes it for a
    // file.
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
  // Both 3.Msg and 3.msg match 3.MSG regardless of case; in byte order 'M' (0x4D) comes before 'm'
  // (0x6D), so 3.Msg wins.
  EXPECT_EQ(files.resolve("C:\\MSGS\\AREA1\\3.MSG"), base + "3.Msg");
  // Nothing matches: the name as given.
  EXPECT_EQ(files.resolve("C:\\MSGS\\AREA1\\NEW.IDX"), base + "NEW.IDX");
  // Even a missing directory keeps its spelling as given, under the drive's root.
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
  // Either outcome counts: the open itself may be refused, or the handle may fail to read.
  EXPECT_TRUE(directory == nullptr || directory->readAt(0, &byte, 1) < 0);
  EXPECT_EQ(files.open("C:\\MSGS\\AREA1\\99.MSG", OpenMode::kUpdate), nullptr);

  // A created file matches an existing one of another case instead of making a second.
  auto created = files.open("C:\\MSGS\\AREA1\\NOTES.TXT", OpenMode::kCreate);
  ASSERT_NE(created, nullptr);
  // The existing notes.txt is truncated from five bytes to zero.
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
  // Writing one byte at offset 9 extends the five-byte file to 9 + 1 = 10.
  EXPECT_EQ(updated->length(), 10);
  auto created = files.open("C:\\MSGS\\AREA1\\NEW.IDX", OpenMode::kCreate);
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(created->length(), 0);
  ASSERT_TRUE(created->writeAt(0, "abc", 3));
  EXPECT_EQ(created->length(), 3);
  DosFiles::Replacement replacement = files.createReplacement("C:\\MSGS\\AREA1\\2.MSG");
  ASSERT_NE(replacement.file, nullptr);
  // A replacement starts empty, whatever the target holds.
  EXPECT_EQ(replacement.file->length(), 0);
  ASSERT_TRUE(replacement.file->writeAt(0, "four", 4));
  EXPECT_EQ(replacement.file->length(), 4);
  // Discarding leaves 2.MSG as it was.
  files.discard(&replacement);
}

TEST_F(DosFilesOnDisk, ListedEntriesAreReadFromTheirStart) {
  // A FIFO, whose open for reading would block until a writer came, so the kUnknown case below
  // shows readListed refusing it instead of waiting.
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
    // A fresh DosFiles per case, so each case starts with no state.
    DosFiles files(disk_, drives_);
    char buffer[8];
    const int64_t n =
        files.readListed(dir_.path() + "/Msgs/Area1/" + c.name, c.kind, buffer, sizeof buffer);
    EXPECT_EQ(n, c.count);
    // n is -1 for a refusal; clamping it to 0 compares those cases against an empty string.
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
  // The content check shows that neither the refused kCreate nor the refused replacement truncated
  // or replaced the file.
  EXPECT_EQ(board_.readFile("Msgs/Area1/LOCKED.IDX"), "locked");
}

TEST_F(DosFilesOnDisk, RemoveDeletesTheMatchingFile) {
  DosFiles files(disk_, drives_);
  EXPECT_TRUE(files.remove("C:\\MSGS\\AREA1\\NOTES.TXT"));
  EXPECT_FALSE(board_.exists("Msgs/Area1/notes.txt"));
  // The second delete finds the file gone and fails; the directory 99.MSG is no file to delete.
  EXPECT_FALSE(files.remove("C:\\MSGS\\AREA1\\NOTES.TXT"));
  EXPECT_FALSE(files.remove("C:\\MSGS\\AREA1\\99.MSG"));
}

TEST_F(DosFilesOnDisk, FindsEveryEntryEndingInMsg) {
  DosFiles files(disk_, drives_);
  // The names found, in byte order: the directory gives them in its own.
  std::vector<std::string> names;
  auto search = [&](const char* pattern) {
    names.clear();
    const ListStatus status = files.forEachFile(
        pattern, [&names](const std::string& name, EntryKind) { names.push_back(name); });
    std::sort(names.begin(), names.end());
    return status;
  };
  ASSERT_EQ(search("C:\\MSGS\\AREA1\\*.msg"), ListStatus::kListed);
  // *.msg matches regardless of case and takes the hidden name and the directory 99.MSG too, but
  // not notes.txt or LOCKED.IDX.
  EXPECT_EQ(names, (std::vector<std::string>{".hidden.msg", "1.msg", "2.MSG", "3.Msg", "3.msg",
                                             "99.MSG"}));
  ASSERT_EQ(search("C:\\MSGS\\AREA1\\3*.MSG"), ListStatus::kListed);
  EXPECT_EQ(names, (std::vector<std::string>{"3.Msg", "3.msg"}));
  EXPECT_EQ(search("C:\\MSGS\\NOWHERE\\*.msg"), ListStatus::kNotFound);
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
    // The six are the entries ending in .msg in any case, the hidden one and the directory 99.MSG
    // included.
    EXPECT_EQ(names, c.status == ListStatus::kListed ? 6u : 0u);
  }
}

TEST(DosFilesReplacement, ANameAnotherRunHoldsIsNeverTaken) {
  VirtualDisk disk;
  disk.addFile("MSGS/POSTSCAN.IDX", "old");
  // The name the first unique number gives, made by another run sharing the directory.
  disk.addFile("MSGS/.POSTSCAN.IDX.0000000000000001.new", "another run's");
  DosFiles files(disk, DriveMap());
  DosFiles::Replacement r = files.createReplacement("MSGS\\POSTSCAN.IDX");
  ASSERT_NE(r.file, nullptr);
  // With ...0001.new already present, the next number, 2, names the temporary file.
  EXPECT_EQ(r.tempPath, "MSGS/.POSTSCAN.IDX.0000000000000002.new");
  ASSERT_TRUE(r.file->writeAt(0, "new", 3));
  ASSERT_TRUE(files.commit(&r));
  EXPECT_EQ(disk.contents("MSGS/POSTSCAN.IDX"), "new");
  // The commit leaves the other run's temporary file untouched.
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
    // With no original and no like given, no attributes are set on the new file.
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
  // remove fills was with the stat taken before deleting: mode 0664, owner 1000, group 50.
  ASSERT_TRUE(files.remove("KORVALE.PRM", &was));
  // Passing was as like makes the replacement take those attributes, which are checked after the
  // commit.
  DosFiles::Replacement r = files.createReplacement("KORVALE.PRM", &was);
  ASSERT_NE(r.file, nullptr);
  ASSERT_TRUE(files.commit(&r));
  const HostEntry entry = disk.stat("KORVALE.PRM");
  EXPECT_EQ(entry.mode, 0664u);
  EXPECT_EQ(entry.owner, 1000u);
  EXPECT_EQ(entry.group, 50u);
}

TEST(DosFilesDrive, DotDotAtTheDrivesRootStaysInTheDrive) {
  VirtualDisk disk;
  disk.addFile("srv/bbs/OUTSIDE/POSTSCAN.IDX", "outside");
  disk.addFile("srv/bbs/c/OUTSIDE/POSTSCAN.IDX", "inside");
  DriveMap drives;
  drives.set('C', "srv/bbs/c");
  DosFiles files(disk, drives);
  const char* climbing = "C:\\..\\OUTSIDE\\POSTSCAN.IDX";
  // ".." at C:'s root is dropped, so the path resolves inside srv/bbs/c, never srv/bbs.
  EXPECT_EQ(files.resolve(climbing), "srv/bbs/c/OUTSIDE/POSTSCAN.IDX");
  DosFiles::Replacement r = files.createReplacement(climbing);
  ASSERT_NE(r.file, nullptr);
  ASSERT_TRUE(r.file->writeAt(0, "new", 3));
  ASSERT_TRUE(files.commit(&r));
  EXPECT_EQ(disk.contents("srv/bbs/c/OUTSIDE/POSTSCAN.IDX"), "new");
  // Three ".." after one name still stop at the drive's root, so this deletes the file inside the
  // drive and the outside one survives.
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
  // The first open lists the root to find msgs, then lists msgs itself; the 49 later opens reuse
  // the mapping of MSGS to msgs and the kept listing.
  EXPECT_EQ(disk.listed(), (std::vector<std::string>{"", "msgs"}));
}

TEST(DosFilesListings, ExactNamesNeedNoListing) {
  VirtualDisk disk;
  disk.addFile("MSGS/1.MSG", "x");
  DosFiles files(disk, DriveMap());
  ASSERT_NE(files.open("MSGS\\1.MSG", OpenMode::kRead), nullptr);
  // The trial open of the name as given succeeds, so nothing is listed.
  EXPECT_TRUE(disk.listed().empty());
}

TEST(DosFilesListings, DirectoryOfAnotherCaseServesEveryLaterOpen) {
  VirtualDisk disk;
  disk.addFile("msgs/1.msg", "one");
  disk.addFile("msgs/2.MSG", "two");
  DosFiles files(disk, DriveMap());
  ASSERT_NE(files.open("MSGS\\1.MSG", OpenMode::kRead), nullptr);
  ASSERT_NE(files.open("MSGS\\2.MSG", OpenMode::kRead), nullptr);
  // 3.MSG is absent from the kept listing, so this fails without another listing.
  EXPECT_EQ(files.open("MSGS\\3.MSG", OpenMode::kRead), nullptr);
  // A file created after the directory was listed is found by the next open.
  ASSERT_NE(files.open("MSGS\\POSTSCAN.IDX", OpenMode::kCreate), nullptr);
  EXPECT_TRUE(disk.has("msgs/POSTSCAN.IDX"));
  // Msgs is a spelling not yet mapped, so its trial open fails and msgs is listed again, because
  // the creation dropped the old listing; the root listing is still kept.
  EXPECT_NE(files.open("Msgs\\postscan.idx", OpenMode::kUpdate), nullptr);
  EXPECT_NE(files.open("MSGS\\postscan.idx", OpenMode::kUpdate), nullptr);
  // Three listings in all: the root once, and msgs twice, before and after the creation.
  EXPECT_EQ(disk.listed(), (std::vector<std::string>{"", "msgs", "msgs"}));
}

}  // namespace
}  // namespace korvale
