// READLIST as a sysop runs it: the listing of one area's readers, and every way it can fail.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <functional>

#include "tests/program_runner.h"
#include "tests/temp_dir.h"
#include "tools/board_builder.h"

namespace korvale {
namespace {

// Every run prints kOpening before anything else; MessagesAndExitCodes prefixes it to each case's
// tail.
const std::string kOpening =
    "\n\n\n\n"
    "This program will search a message area and list all users that have\n"
    "read messages in the area\n\n";
const std::string kSyntax =
    "Syntax: Use READLIST AREANAME where AREANAME is\n"
    "the area TAG of the message area.\n\n";
// The heading precedes any listing, including one that finds nobody.
const std::string kHeading =
    "User Name                   SL  AR Flags                        Last On\n";

// Runs the built readlist in the board's root with empty input and a 30-second time-out.
ProgramResult runReadlist(const BoardBuilder& board, std::vector<std::string> args,
                          std::map<std::string, std::string> env = {}) {
  return runProgram({"readlist", std::move(args), board.root(), std::move(env), "", 30});
}

// Counts only the rows printed: kGeneralListing lists five of eight users, so it ends with
// found(5).
std::string found(int users) {
  return "User search completed, found " + std::to_string(users) + " users\n";
}

// A board whose area GENERAL has readers of every kind.
void buildListingBoard(const BoardBuilder& board) {
  board.writeAreaFile({
      makeArea("NET\\", "Netmail", 0, '@', "NETMAIL"),
      makeArea("MSGS\\GENERAL\\", "General chat", 0, '@', "General"),
  });
  // Users pair with last-read markers by position in file order.
  std::string users = userFileBytes({
      makeUser("Sysop Person", 255, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", encodeDosDate(2107, 12, 31)),
      makeUser("Hidden Guest", 10, "", encodeDosDate(2026, 1, 2), 0x0002),
      makeUser("Never Read", 50, "X", encodeDosDate(2026, 1, 2)),
      makeUser("Twentyfive Characters Ab", 5, "", 0),  // 24 characters
      makeUser("Exactly Twentyfive Chars.", 7, "1", encodeDosDate(1980, 1, 1)),
      makeUser("A Name Of Thirty Characters Ok", 100, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123",
               encodeDosDate(2026, 7, 15)),
      makeUser(std::string(36, 'N'), 0, std::string(31, 'F'), encodeDosDate(1999, 9, 9), 0x8001),
      makeUser("Past The Marker End", 20, "", encodeDosDate(2026, 1, 2)),
  });
  // With 76-byte records the seventh user starts at 6 * 76 = 456. Offset 36 is the last byte of
  // its name, and 44 + 31 = 75 is the last byte of its flags and of the record.
  users[6 * 76 + 36] = 'Z';       // the name fills its 37-byte slot, no NUL
  users[6 * 76 + 44 + 31] = 'G';  // the access flags fill their 32-byte slot
  board.writeFile("USERINFO.QOR", users);
  // There are seven markers for eight users. Never Read (marker 0) and Past The Marker End (no
  // marker) are left out of the listing. So is Hidden Guest, despite marker 5.
  board.writeLastReadFile("MSGS/GENERAL", {10, 5, 0, 1, 2, 0xFFFF, 1});
}

// Each row is the name padded to 25, SL right-aligned in 5, two spaces, flags padded to 28, two
// spaces, date. "Sysop Person" (12) gets 13 pad plus "  255", ending at column 30. Longer names
// push the rest right instead of being cut. DOS date 0 prints as 00/00/1980.
const std::string kGeneralListing =
    kOpening + kHeading +
    "Sysop Person               255  ABCDEFGHIJKLMNOPQRSTUVWXYZ    12/31/2107\n"
    "Twentyfive Characters Ab     5                                00/00/1980\n"
    "Exactly Twentyfive Chars.    7  1                             01/01/1980\n"
    "A Name Of Thirty Characters Ok  100  ABCDEFGHIJKLMNOPQRSTUVWXYZ0123  07/15/2026\n"
    "NNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNZ    0  "
    "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFG  09/09/1999\n" +
    found(5);

// Tags match case-insensitively, and only the first argument counts.
TEST(ReadlistE2e, ListsTheAreasReadersWhateverTheCaseOfTheTag) {
  TempDir dir;
  const BoardBuilder board(dir.path());
  buildListingBoard(board);
  const std::vector<std::vector<std::string>> calls = {
      {"General"}, {"GENERAL"}, {"general"}, {"gEnErAl", "extra", "arguments"}};
  for (const auto& args : calls) {
    SCOPED_TRACE(args[0]);
    const ProgramResult r = runReadlist(board, args);
    EXPECT_EQ(r.output, kGeneralListing);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.errors, "");
  }
}

// Each case starts from the full board and empties one file. A 75-byte user file is one short of a
// record, so it holds no user.
TEST(ReadlistE2e, EmptyFilesListNobody) {
  struct Case {
    const char* name;
    std::function<void(const BoardBuilder&)> empty;
  } cases[] = {
      {"empty last-read file",
       [](const BoardBuilder& b) { b.writeLastReadFile("MSGS/GENERAL", {}); }},
      {"empty user file", [](const BoardBuilder& b) { b.writeUserFile({}); }},
      {"user file shorter than one record",
       [](const BoardBuilder& b) { b.writeFile("USERINFO.QOR", std::string(75, 'x')); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const BoardBuilder board(dir.path());
    buildListingBoard(board);
    c.empty(board);
    const ProgramResult r = runReadlist(board, {"GENERAL"});
    EXPECT_EQ(r.output, kOpening + kHeading + found(0));
    EXPECT_EQ(r.exitCode, 0);
  }
}

// The lookup passes over the empty slot and stops at FIRST, whose tag matches before SECOND's.
// Each area marks a different user, so the single row shows which area was read.
TEST(ReadlistE2e, TheFirstAreaWithTheTagIsTaken) {
  TempDir dir;
  const BoardBuilder board(dir.path());
  AreaRecord emptySlot;
  board.writeAreaFile({
      makeArea("OTHER\\", "Other", 0, '@', "OTHER"),
      emptySlot,
      makeArea("FIRST\\", "First", 0, '@', "Twice"),
      makeArea("SECOND\\", "Second", 0, '@', "TWICE"),
  });
  board.writeUserFile({
      makeUser("Reader Of First", 1, "", encodeDosDate(2026, 3, 1)),
      makeUser("Reader Of Second", 2, "", encodeDosDate(2026, 3, 2)),
  });
  board.writeLastReadFile("FIRST", {1, 0});
  board.writeLastReadFile("SECOND", {0, 1});
  const ProgramResult r = runReadlist(board, {"twice"});
  EXPECT_EQ(r.output, kOpening + kHeading +
                          "Reader Of First              1                                "
                          "03/01/2026\n" +
                          found(1));
  EXPECT_EQ(r.exitCode, 0);
}

TEST(ReadlistE2e, AnAreaWithoutMessageDirectoryReadsTheCurrentDirectory) {
  TempDir dir;
  const BoardBuilder board(dir.path());
  // The area has no directory, so the last-read file is written with an empty directory, in the
  // board root, which is the program's working directory.
  AreaRecord local;  // an empty slot, but with a tag: the lookup does not pass over it
  local.echoTag = "LOCAL";
  board.writeAreaFile({local});
  board.writeUserFile({makeUser("Local Reader", 3, "L", encodeDosDate(2026, 12, 24))});
  board.writeLastReadFile("", {4});
  const ProgramResult r = runReadlist(board, {"local"});
  EXPECT_EQ(r.output, kOpening + kHeading +
                          "Local Reader                 3  L                             "
                          "12/24/2026\n" +
                          found(1));
  EXPECT_EQ(r.exitCode, 0);
}

// Exit 0 means a listing or the syntax text; 1 means a file could not be used; 2 means no whole
// record carries the tag.
TEST(ReadlistE2e, MessagesAndExitCodes) {
  struct Case {
    const char* name;
    std::function<void(const BoardBuilder&)> prepare;
    std::vector<std::string> args;
    std::string tail;
    int exitCode;
  } cases[] = {
      {"no tag", [](const BoardBuilder&) {}, {}, kSyntax, 0},
      {"no tag, board present", buildListingBoard, {}, kSyntax, 0},
      {"no area file",
       [](const BoardBuilder& b) {
         buildListingBoard(b);
         std::remove(b.path("MSGAREA.QOR").c_str());
       },
       {"GENERAL"},
       "MSGAREAS.QOR not found!\r\n",
       1},
      {"read-only area file",
       [](const BoardBuilder& b) {
         buildListingBoard(b);
         // A read-only area file gets the same message and code as a missing one, though the file
         // is present.
         b.makeReadOnly("MSGAREA.QOR");
       },
       {"GENERAL"},
       "MSGAREAS.QOR not found!\r\n",
       1},
      {"area file shorter than one record",
       [](const BoardBuilder& b) {
         buildListingBoard(b);
         b.writeFile(
             "MSGAREA.QOR",
             areaFileBytes({makeArea("", "", 0, '@', "GENERAL")}).substr(0, AreaRecord::kSize - 1));
       },
       {"GENERAL"},
       "MSGAREAS.QOR not found!\r\n",
       1},
      {"empty area file",
       [](const BoardBuilder& b) {
         buildListingBoard(b);
         b.writeAreaFile({});
       },
       {"GENERAL"},
       "MSGAREAS.QOR not found!\r\n",
       1},
      {"no area has the tag",
       buildListingBoard,
       {"GENERA"},
       "Area Tag not entered in MSGAREA.QOR file\n",
       2},
      {"tag found only in the partial record at the end",
       [](const BoardBuilder& b) {
         buildListingBoard(b);
         const std::string whole = areaFileBytes(
             {makeArea("NET\\", "Netmail", 0, '@', "NET"), makeArea("", "", 0, '@', "LAST")});
         // Cutting the last byte leaves LAST only in a partial record, which the lookup never
         // reads, so the tag is reported missing (exit 2).
         b.writeFile("MSGAREA.QOR", whole.substr(0, whole.size() - 1));
       },
       {"LAST"},
       "Area Tag not entered in MSGAREA.QOR file\n",
       2},
      {"no user file",
       [](const BoardBuilder& b) {
         buildListingBoard(b);
         std::remove(b.path("USERINFO.QOR").c_str());
       },
       {"GENERAL"},
       "User file not found!\n",
       1},
      {"no last-read file",
       [](const BoardBuilder& b) {
         buildListingBoard(b);
         std::remove(b.path("MSGS/GENERAL/LASTREAD.QOR").c_str());
       },
       {"GENERAL"},
       "Not able to open lastread file!\n",
       1},
      // Only a regular file is a file: what stands in its place is a file that cannot be
      // opened, and a FIFO never holds the listing.
      {"a directory in the user file's place",
       [](const BoardBuilder& b) {
         buildListingBoard(b);
         std::remove(b.path("USERINFO.QOR").c_str());
         b.makeDirectory("USERINFO.QOR");
       },
       {"GENERAL"},
       "User file not found!\n",
       1},
      {"a FIFO in the user file's place",
       [](const BoardBuilder& b) {
         buildListingBoard(b);
         std::remove(b.path("USERINFO.QOR").c_str());
         ::mkfifo(b.path("USERINFO.QOR").c_str(), 0666);
       },
       {"GENERAL"},
       "User file not found!\n",
       1},
      {"a directory in the last-read file's place",
       [](const BoardBuilder& b) {
         buildListingBoard(b);
         std::remove(b.path("MSGS/GENERAL/LASTREAD.QOR").c_str());
         b.makeDirectory("MSGS/GENERAL/LASTREAD.QOR");
       },
       {"GENERAL"},
       "Not able to open lastread file!\n",
       1},
      {"message directory missing",
       [](const BoardBuilder& b) {
         buildListingBoard(b);
         // A last-read file is put in the root first. The failure then shows the program does not
         // fall back to it when the area's directory is gone.
         b.writeLastReadFile("", {1, 1, 1, 1, 1, 1, 1});
         std::remove(b.path("MSGS/GENERAL/LASTREAD.QOR").c_str());
         std::remove(b.path("MSGS/GENERAL").c_str());
       },
       {"GENERAL"},
       "Not able to open lastread file!\n",
       1},
      {"message directory without its backslash",
       [](const BoardBuilder& b) {
         buildListingBoard(b);
         // Without the trailing backslash, MSGS\GENERAL still reaches MSGS/GENERAL/LASTREAD.QOR
         // and the full listing.
         b.writeAreaFile({makeArea("MSGS\\GENERAL", "General chat", 0, '@', "GENERAL")});
       },
       {"GENERAL"},
       kGeneralListing.substr(kOpening.size()),
       0},
      {"message directory that is not there, a last-read file beside where it would be",
       [](const BoardBuilder& b) {
         buildListingBoard(b);
         // When the named directory is not there, LASTREAD.QOR is appended with no separator.
         // MSGS\NOWHERE gives MSGS/NOWHERELASTREAD.QOR, whose single marker lists only the first
         // user.
         b.writeLastReadFile("MSGS", {1}, "NOWHERELASTREAD.QOR");
         b.writeAreaFile({makeArea("MSGS\\NOWHERE", "General chat", 0, '@', "GENERAL")});
       },
       {"GENERAL"},
       kHeading + "Sysop Person               255  ABCDEFGHIJKLMNOPQRSTUVWXYZ    12/31/2107\n" +
           found(1),
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const BoardBuilder board(dir.path());
    c.prepare(board);
    const ProgramResult r = runReadlist(board, c.args);
    // kOpening comes first in every case, so only the tail differs.
    EXPECT_EQ(r.output, kOpening + c.tail);
    EXPECT_EQ(r.exitCode, c.exitCode);
    EXPECT_EQ(r.errors, "");
  }
}

TEST(ReadlistE2e, FilesAreFoundWhateverTheCaseOnDisk) {
  TempDir dir;
  const BoardBuilder board(dir.path());
  board.writeAreaFile({makeArea("MSGS\\GENERAL\\", "General chat", 0, '@', "GENERAL")});
  board.writeUserFile({makeUser("Case Reader", 9, "", encodeDosDate(2026, 5, 6))});
  // The directories and file name are written in lower case while the area file names them in
  // upper case; the program still finds them.
  board.writeLastReadFile("msgs/general", {1}, "lastread.qor");
  const ProgramResult r = runReadlist(board, {"GENERAL"});
  EXPECT_EQ(r.output, kOpening + kHeading +
                          "Case Reader                  9                                "
                          "05/06/2026\n" +
                          found(1));
  EXPECT_EQ(r.exitCode, 0);
}

TEST(ReadlistE2e, DriveLetterMessageDirectoryIsMapped) {
  TempDir dir;
  const BoardBuilder board(dir.path());
  board.writeAreaFile({makeArea("X:\\QOR\\MSGS\\", "Drive area", 0, '@', "DRIVE")});
  board.writeUserFile({makeUser("Drive Reader", 9, "", encodeDosDate(2026, 5, 6))});
  board.writeLastReadFile("xdrive/qor/msgs", {1});

  // Without a mapping for X:, the path leads nowhere on disk and the last-read file is not found.
  const ProgramResult unmapped = runReadlist(board, {"DRIVE"});
  EXPECT_EQ(unmapped.output, kOpening + "Not able to open lastread file!\n");
  EXPECT_EQ(unmapped.exitCode, 1);

  const ProgramResult mapped =
      runReadlist(board, {"DRIVE"}, {{"KORVALE_DRIVE_X", board.path("xdrive")}});
  EXPECT_EQ(mapped.output, kOpening + kHeading +
                               "Drive Reader                 9                                "
                               "05/06/2026\n" +
                               found(1));
  EXPECT_EQ(mapped.exitCode, 0);
}

TEST(ReadlistE2e, NoFileIsChanged) {
  TempDir dir;
  const BoardBuilder board(dir.path());
  buildListingBoard(board);
  const std::string areas = board.readFile("MSGAREA.QOR");
  const std::string users = board.readFile("USERINFO.QOR");
  const std::string markers = board.readFile("MSGS/GENERAL/LASTREAD.QOR");
  // The three files are compared byte for byte before and after a successful run.
  ASSERT_EQ(runReadlist(board, {"GENERAL"}).exitCode, 0);
  EXPECT_EQ(board.readFile("MSGAREA.QOR"), areas);
  EXPECT_EQ(board.readFile("USERINFO.QOR"), users);
  EXPECT_EQ(board.readFile("MSGS/GENERAL/LASTREAD.QOR"), markers);
}

}  // namespace
}  // namespace korvale
