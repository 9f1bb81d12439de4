// Compiling and updating the message indexes with postscan -C and -U, as a sysop runs them:
// exact screen output and exact index bytes in boards built in temporary directories.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <map>
#include <thread>

#include "tests/postscan_opening.h"
#include "tests/program_runner.h"
#include "tests/temp_dir.h"
#include "text/format.h"
#include "tools/board_builder.h"

namespace korvale {
namespace {

// In the bytes the first test expects, kPrivate shows as 0x01 and kReceived | kPrivate as 0x05 in
// the record's attribute byte.
constexpr uint16_t kPrivate = MessageHeader::kPrivate;
constexpr uint16_t kReceived = MessageHeader::kReceived;
constexpr uint16_t kEcho = AreaRecord::kEchoFlag;

// Every expected output is kPostscanOpening, then one line per area, then one of these closing
// lines.
const std::string kCompiled = "All indexes compiled\r\n";
const std::string kUpdated = "All indexes Updated\r\n";

// %4d pads both numbers to four columns; area 0 with highest 5 gives "Compiling area    0
// (General) High Message #    5".
std::string compiling(int area, const std::string& name, int highest) {
  return formatText("Compiling area %4d (%s) High Message # %4d\r\n", area, name.c_str(), highest);
}
std::string updating(int area, const std::string& name, int highest) {
  return formatText("Updating area %4d (%s) High Message # %4d\r\n", area, name.c_str(), highest);
}
std::string noNew(int area, const std::string& name) {
  return formatText("No New messages in area %4d (%s)\r\n", area, name.c_str());
}
std::string noMessages(int area, const std::string& name) {
  return formatText("No Messages in area %4d (%s)\r\n", area, name.c_str());
}
std::string errorCreating(int area, const std::string& name) {
  return formatText("Error creating index in area %4d (%s)\r\n", area, name.c_str());
}
// Unlike the other lines, the area number here has no padding.
std::string skipping(int area) { return formatText("Skipping Area Number %d\r\n", area); }
std::string notInList(int area) {
  return formatText("Skipping Area Number %d (Not found in Echo list)\r\n", area);
}

// A board directory; the programs run in it.
class Board {
 public:
  Board() : board_(dir_.path()) {}
  const BoardBuilder& files() const { return board_; }

  // Each run starts postscan in the board's own temporary directory, so runs in different tests do
  // not share files.
  ProgramResult run(std::vector<std::string> args) const {
    return runProgram({"postscan", std::move(args), dir_.path(), {}, "", 60});
  }
  std::string index(const std::string& directory) const {
    // The index is read back as raw bytes, so an empty string stands for an index of zero records.
    return board_.readFile(directory + "/POSTSCAN.IDX");
  }
  // Names in a directory that belong to no message: left-over temporary files and the like.
  std::vector<std::string> namesIn(const std::string& directory) const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(board_.path(directory))) {
      names.push_back(entry.path().filename().string());
    }
    // Sorted, so comparing with a sorted list does not depend on the order in which the directory
    // lists its entries.
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  // dir_ is declared before board_, so it is constructed first and its path already exists when
  // board_ is built from it.
  TempDir dir_;
  BoardBuilder board_;
};

// Writes messages (number -> record) and gives the index a compile makes of them.
std::string writeMessages(const BoardBuilder& board, const std::string& directory,
                          const std::map<uint32_t, IndexRecord>& messages) {
  uint32_t highest = 0;
  for (const auto& [number, record] : messages) {
    board.writeMessage(directory, number, record.toUserName, record.attributeWord);
    highest = std::max(highest, number);
  }
  // One record per number up to the highest, with default (empty) records in the gaps; messages 1,
  // 2 and 5 give five records, with 3 and 4 empty.
  std::vector<IndexRecord> records(highest);
  for (const auto& [number, record] : messages) records[number - 1] = record;
  return indexBytes(records);
}

TEST(IndexMaintenance, CompileLeavesEmptyRecordsForGapsAndRebuildsFromScratch) {
  Board b;
  b.files().writeAreaFile({makeArea("MSGS\\", "General")});
  b.files().writeMessage("MSGS", 1, "Joe Caller", 0);
  b.files().writeMessage("MSGS", 2, "Sue Sender", kPrivate);
  b.files().writeMessage("MSGS", 5, "Ann Other", kReceived | kPrivate);
  // Nine stale records, more than the five to come, show that a compile keeps none of the old
  // bytes and does not leave a stale tail.
  b.files().writeIndex("MSGS", std::vector<IndexRecord>(9, {"Stale", 0}));

  const ProgramResult first = b.run({"-C"});
  EXPECT_EQ(first.output, kPostscanOpening + compiling(0, "General", 5) + kCompiled);
  EXPECT_EQ(first.exitCode, 0);
  EXPECT_TRUE(first.errors.empty()) << first.errors;
  // Record n at (n - 1) * 38: 36-byte name with its NUL, then the attribute word.
  std::string expected(5 * 38, '\0');
  expected.replace(0, 10, "Joe Caller");
  expected.replace(38, 10, "Sue Sender");
  // Byte 36 of a record is the start of its attribute word; byte 37 stays zero for these bits.
  expected[38 + 36] = 0x01;
  expected.replace(4 * 38, 9, "Ann Other");
  expected[4 * 38 + 36] = 0x05;
  EXPECT_EQ(b.index("MSGS"), expected);

  b.files().writeMessage("MSGS", 6, "New One", 0);
  b.files().writeMessage("MSGS", 7, "New Two", 0);
  // The lower-case option compiles too, as its compile line shows.
  const ProgramResult second = b.run({"-c"});
  EXPECT_EQ(second.output, kPostscanOpening + compiling(0, "General", 7) + kCompiled);
  EXPECT_EQ(b.index("MSGS"), expected + indexBytes({{"New One", 0}, {"New Two", 0}}));
  // Only messages and the index remain, so the compile left no temporary file behind.
  EXPECT_EQ(b.namesIn("MSGS"), (std::vector<std::string>{"1.MSG", "2.MSG", "5.MSG", "6.MSG",
                                                         "7.MSG", "POSTSCAN.IDX"}));
}

TEST(IndexMaintenance, UpdateGivesWhatACompileGivesAndLeavesATrueIndexUntouched) {
  Board b;
  b.files().writeAreaFile({makeArea("MSGS\\", "General")});
  writeMessages(b.files(), "MSGS", {{1, {"One", 0}}, {2, {"Two", 0}}, {5, {"Five", 0}}});
  ASSERT_EQ(b.run({"-C"}).exitCode, 0);
  // Messages 1, 2 and 5 are rewritten unchanged, and 6 and 8 are added; the returned bytes are
  // those of a full compile, eight records with 3, 4 and 7 empty.
  const std::string updated =
      writeMessages(b.files(), "MSGS",
                    {{1, {"One", 0}}, {2, {"Two", 0}}, {5, {"Five", 0}}, {6, {"Six", kPrivate}},
                     {8, {"Eight", 0}}});

  const ProgramResult r = b.run({"-U"});
  EXPECT_EQ(r.output, kPostscanOpening + updating(0, "General", 8) + kUpdated);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(b.index("MSGS"), updated);

  // With nothing new, the second update must neither rewrite nor replace the file: the same inode
  // and the same modification time prove both.
  struct stat before, after;
  ASSERT_EQ(::stat(b.files().path("MSGS/POSTSCAN.IDX").c_str(), &before), 0);
  const ProgramResult again = b.run({"-U"});
  EXPECT_EQ(again.output, kPostscanOpening + noNew(0, "General") + kUpdated);
  EXPECT_EQ(b.index("MSGS"), updated);
  ASSERT_EQ(::stat(b.files().path("MSGS/POSTSCAN.IDX").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino) << "the index was not replaced";
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(b.namesIn("MSGS"), (std::vector<std::string>{"1.MSG", "2.MSG", "5.MSG", "6.MSG",
                                                         "8.MSG", "POSTSCAN.IDX"}));
}

TEST(IndexMaintenance, UpdateMendsAnIndexThatNoLongerFitsItsArea) {
  struct Case {
    const char* name;
    std::vector<IndexRecord> old;
  } cases[] = {
      {"records past the highest number (a purge)", std::vector<IndexRecord>(10, {"Gone", 0})},
      {"a partial last record", {}},
      {"no records", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board b;
    b.files().writeAreaFile({makeArea("MSGS\\", "General")});
    const std::string compiled =
        writeMessages(b.files(), "MSGS", {{1, {"One", 0}}, {3, {"Three", 0}}});
    b.files().writeIndex("MSGS", c.old);
    if (std::string(c.name) == "a partial last record") {
      // The whole compiled index plus 10 bytes, fewer than one 38-byte record, so the file ends in
      // a partial record.
      b.files().writeFile("MSGS/POSTSCAN.IDX", compiled + "Half a rec");
    }
    const ProgramResult r = b.run({"-U"});
    EXPECT_EQ(r.output, kPostscanOpening + updating(0, "General", 3) + kUpdated);
    EXPECT_EQ(b.index("MSGS"), compiled);
  }
}

TEST(IndexMaintenance, AreaWithoutMessagesLosesItsIndexInBothModes) {
  for (const char* mode : {"-C", "-U"}) {
    SCOPED_TRACE(mode);
    Board b;
    // GONE has an index and a non-message file but no messages, and NODIR has no directory at all;
    // both report "No Messages".
    b.files().writeAreaFile({makeArea("GONE\\", "Vanished"), makeArea("NODIR\\", "No dir"),
                             makeArea("KEEP\\", "Kept")});
    b.files().writeIndex("GONE", {{"Old", 0}});
    b.files().writeFile("GONE/notes.txt", "not a message");
    b.files().writeMessage("KEEP", 1, "Someone", 0);
    const ProgramResult r = b.run({mode});
    const std::string closing = std::string(mode) == "-C" ? kCompiled : kUpdated;
    const std::string kept =
        std::string(mode) == "-C" ? compiling(2, "Kept", 1) : updating(2, "Kept", 1);
    EXPECT_EQ(r.output, kPostscanOpening + noMessages(0, "Vanished") + noMessages(1, "No dir") +
                            kept + closing);
    EXPECT_EQ(r.exitCode, 0);
    // The index of the area without messages is deleted, while its other file stays.
    EXPECT_FALSE(b.files().exists("GONE/POSTSCAN.IDX"));
    EXPECT_TRUE(b.files().exists("GONE/notes.txt"));
    EXPECT_EQ(b.index("KEEP"), indexBytes({{"Someone", 0}}));
  }
}

TEST(IndexMaintenance, ExcludedAreasAreReportedAndKeepTheirIndex) {
  Board b;
  // Slots 1 and 2 have empty paths; only slot 2 is excluded.
  b.files().writeAreaFile({makeArea("A0\\", "First"), makeArea("", "Empty slot"),
                           makeArea("", "Excluded slot"), makeArea("A3\\", "Excluded")});
  b.files().writeMessage("A0", 1, "Someone", 0);
  b.files().writeMessage("A3", 1, "Someone", 0);
  b.files().writeIndex("A3", {{"Untouched", 0}, {"Untouched", 0}});
  for (const char* mode : {"-C", "-U"}) {
    SCOPED_TRACE(mode);
    // The exclusion option is given joined, separate and in lower case. By the expected output,
    // -X0 does not skip area 0, and slot 1, which is not excluded and has an empty path, prints no
    // line at all.
    const ProgramResult r = b.run({mode, "-X2", "-x", "3", "-X0"});
    const bool compile = std::string(mode) == "-C";
    // The same board serves both modes, so by the -U run area 0 has already been indexed by the -C
    // run and reports no new messages.
    EXPECT_EQ(r.output, kPostscanOpening +
                            (compile ? compiling(0, "First", 1) : noNew(0, "First")) + skipping(2) +
                            skipping(3) + (compile ? kCompiled : kUpdated));
    EXPECT_EQ(b.index("A3"), indexBytes({{"Untouched", 0}, {"Untouched", 0}}));
  }
}

TEST(IndexMaintenance, EchoListDecidesWhichEchoAreasAreIndexed) {
  // Areas: a local one, and echo areas admitted or not by the list below.
  const std::vector<AreaRecord> areas{
      makeArea("LOCAL\\", "Local", 0, '@', "LOCALTAG"),
      makeArea("FIDO\\", "Fido news", 0, '@', "FIDONEWS", kEcho),
      makeArea("NETDEV\\", "Net dev", 0, '@', "NET_DEV", kEcho),
      makeArea("SOFT\\", "Software", 0, '@', "FIDO.SOFTWARE", kEcho),
      makeArea("DEV\\", "Software dev", 0, '@', "FIDO.SOFTWARE.DEV", kEcho),
  };
  // A tag in another case, one with a trailing blank, a tag of 17 characters (which the one
  // before it only begins).
  const std::string list = "fidonews\r\nNET_DEV \r\nFIDO.SOFTWARE.DEV\r\n";
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string output;
  } cases[] = {
      {"-U -F",
       {"-U", "-F", "echoes.lst"},
       updating(0, "Local", 1) + updating(1, "Fido news", 1) + notInList(2) + notInList(3) +
           updating(4, "Software dev", 1) + kUpdated},
      {"-C -U -F",
       {"-C", "-U", "-Fechoes.lst"},
       compiling(0, "Local", 1) + compiling(1, "Fido news", 1) + notInList(2) + notInList(3) +
           compiling(4, "Software dev", 1) + kCompiled},
      {"-C -F reads no list",
       {"-C", "-F", "echoes.lst"},
       compiling(0, "Local", 1) + notInList(1) + notInList(2) + notInList(3) + notInList(4) +
           kCompiled},
      {"-U -F with a missing list",
       {"-U", "-F", "missing.lst"},
       updating(0, "Local", 1) + notInList(1) + notInList(2) + notInList(3) + notInList(4) +
           kUpdated},
      {"-U alone",
       {"-U"},
       updating(0, "Local", 1) + updating(1, "Fido news", 1) + updating(2, "Net dev", 1) +
           updating(3, "Software", 1) + updating(4, "Software dev", 1) + kUpdated},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board b;
    b.files().writeAreaFile(areas);
    b.files().writeFile("ECHOES.LST", list);
    for (const char* dir : {"LOCAL", "FIDO", "NETDEV", "SOFT", "DEV"}) {
      b.files().writeMessage(dir, 1, "Someone", 0);
      b.files().writeIndex(dir, {});  // empty: an update indexes the message
    }
    const ProgramResult r = b.run(c.args);
    EXPECT_EQ(r.output, kPostscanOpening + c.output);
    EXPECT_EQ(r.exitCode, 0);
    for (size_t k = 0; k < areas.size(); ++k) {
      SCOPED_TRACE(areas[k].areaName);
      // An area counts as indexed when the expected output has its "area %4d" text. The directory
      // is msgPath without its trailing backslash, so "LOCAL\\" gives "LOCAL". An area that is not
      // indexed keeps the empty index written above.
      const bool indexed =
          c.output.find(formatText("area %4d", static_cast<int>(k))) != std::string::npos;
      EXPECT_EQ(b.index(areas[k].msgPath.substr(0, areas[k].msgPath.size() - 1)),
                indexed ? indexBytes({{"Someone", 0}}) : "");
    }
  }
}

TEST(IndexMaintenance, EveryLineOfALongEchoListAdmitsItsArea) {
  std::string list;
  // The list has 40 lines, ECHO01 to ECHO40; ECHO41 is not among them.
  for (int i = 1; i <= 40; ++i) list += formatText("ECHO%02d\r\n", i);
  std::vector<AreaRecord> areas;
  // The areas take the first and last line of the list, two lines in between, and one tag outside
  // it.
  for (const int i : {1, 16, 17, 40, 41}) {
    areas.push_back(makeArea(formatText("E%d\\", i), formatText("Echo %d", i), 0, '@',
                             formatText("ECHO%02d", i), kEcho));
  }
  Board b;
  b.files().writeAreaFile(areas);
  b.files().writeFile("ECHOES.LST", list);
  for (const int i : {1, 16, 17, 40, 41}) b.files().writeMessage(formatText("E%d", i), 1, "A", 0);
  const ProgramResult r = b.run({"-U", "-F", "ECHOES.LST"});
  EXPECT_EQ(r.output, kPostscanOpening + updating(0, "Echo 1", 1) + updating(1, "Echo 16", 1) +
                          updating(2, "Echo 17", 1) + updating(3, "Echo 40", 1) + notInList(4) +
                          kUpdated);
  EXPECT_EQ(b.index("E40"), indexBytes({{"A", 0}}));
  // An area the list does not admit gets no index file at all.
  EXPECT_FALSE(b.files().exists("E41/POSTSCAN.IDX"));
}

TEST(IndexMaintenance, ALongEchoListNameIsUsedWhole) {
  Board b;
  b.files().writeAreaFile({makeArea("FIDO\\", "Fido news", 0, '@', "FIDONEWS", kEcho)});
  b.files().writeMessage("FIDO", 1, "Someone", 0);
  const std::string name = "lists/" + std::string(86, 'L') + "/ECHOES.LST";
  // "lists/" has 6 characters, the 86 L's make 92, and "/ECHOES.LST" adds 11, for 103.
  ASSERT_EQ(name.size(), 103u);
  b.files().writeFile(name, "FIDONEWS\r\n");
  const ProgramResult r = b.run({"-U", "-F", name});
  EXPECT_EQ(r.output, kPostscanOpening + updating(0, "Fido news", 1) + kUpdated);
  EXPECT_EQ(b.index("FIDO"), indexBytes({{"Someone", 0}}));
}

TEST(IndexMaintenance, MessagesThatCannotBeReadGiveEmptyRecords) {
  for (const char* mode : {"-C", "-U"}) {
    SCOPED_TRACE(mode);
    Board b;
    b.files().writeAreaFile({makeArea("MSGS\\", "General")});
    b.files().writeMessage("MSGS", 1, "Readable", 0);
    b.files().writeMessage("MSGS", 2, "Read Only", 0);
    b.files().makeReadOnly("MSGS/2.MSG");
    b.files().writeMessage("MSGS", 3, "Short", 0);
    // The message is cut to 189 bytes, so its file is too short to give a record.
    b.files().writeFile("MSGS/3.MSG", messageBytes("Short", 0).substr(0, 189));
    b.files().writeMessage("MSGS", 4, std::string(36, 'N'), kPrivate);  // no NUL in the slot
    // The file is named 0012.MSG, with leading zeros; the expected index leaves record 12 empty.
    b.files().writeMessage("MSGS", 1, "Zeros", 0, "0012.MSG");
    // A directory named 14.MSG makes 14 the highest number, yet it gives no record.
    b.files().makeDirectory("MSGS/14.MSG");
    const ProgramResult r = b.run({mode});
    const bool compile = std::string(mode) == "-C";
    EXPECT_EQ(r.output, kPostscanOpening +
                            (compile ? compiling(0, "General", 14) : updating(0, "General", 14)) +
                            (compile ? kCompiled : kUpdated));
    // Records 3, 12 and 14 stay empty. Record 4 keeps 35 of the 36 N's, because the name's slot
    // had no NUL.
    std::vector<IndexRecord> records(14);
    records[0] = {"Readable", 0};
    records[1] = {"Read Only", 0};  // read like any other
    records[3] = {std::string(35, 'N'), kPrivate};
    EXPECT_EQ(b.index("MSGS"), indexBytes(records));
  }
}

TEST(IndexMaintenance, NamesWithoutNumbersGiveAnEmptyIndex) {
  for (const char* mode : {"-C", "-U"}) {
    SCOPED_TRACE(mode);
    Board b;
    b.files().writeAreaFile({makeArea("MSGS\\", "General")});
    b.files().writeFile("MSGS/readme.msg", "text");
    const ProgramResult r = b.run({mode});
    // A name with no number gives highest 0, yet an index file is still made, with no records.
    EXPECT_EQ(r.output,
              kPostscanOpening + (std::string(mode) == "-C" ? compiling(0, "General", 0) + kCompiled
                                                            : updating(0, "General", 0) + kUpdated));
    EXPECT_TRUE(b.files().exists("MSGS/POSTSCAN.IDX"));
    EXPECT_EQ(b.index("MSGS"), "");
  }
}

TEST(IndexMaintenance, ReadOnlyIndexIsNeitherReplacedNorDeleted) {
  struct Case {
    const char* name;
    const char* mode;
    bool messages;
    std::string line;
  } cases[] = {
      {"compile", "-C", true, errorCreating(0, "General")},
      {"update", "-U", true, errorCreating(0, "General")},
      {"compile without messages", "-C", false, noMessages(0, "General")},
      {"update without messages", "-U", false, noMessages(0, "General")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board b;
    b.files().writeAreaFile({makeArea("MSGS\\", "General"), makeArea("NEXT\\", "Next")});
    if (c.messages) writeMessages(b.files(), "MSGS", {{1, {"A", 0}}, {2, {"B", 0}}});
    b.files().writeMessage("NEXT", 1, "Someone", 0);
    b.files().writeIndex("MSGS", {{"Protected", 0}});
    b.files().makeReadOnly("MSGS/POSTSCAN.IDX");
    const ProgramResult r = b.run({c.mode});
    const bool compile = std::string(c.mode) == "-C";
    EXPECT_EQ(r.output, kPostscanOpening + c.line +
                            (compile ? compiling(1, "Next", 1) : updating(1, "Next", 1)) +
                            (compile ? kCompiled : kUpdated));
    EXPECT_EQ(b.index("MSGS"), indexBytes({{"Protected", 0}}));
    // Three names are 1.MSG, 2.MSG and the index; one name is the index alone.
    EXPECT_EQ(b.namesIn("MSGS").size(), c.messages ? 3u : 1u);  // no temporary file left
  }
}

TEST(IndexMaintenance, EchoListMayBeAPipeButAFifoWithoutWriterIsEmpty) {
  Board b;
  b.files().writeAreaFile({makeArea("ZERO\\", "Zero", 0, '@', "TAG0", kEcho),
                           makeArea("ONE\\", "One", 0, '@', "TAG1", kEcho)});
  b.files().writeMessage("ZERO", 1, "Someone", 0);
  b.files().writeMessage("ONE", 1, "Someone", 0);
  // As `-F <(printf 'TAG0\r\n')` hands it over: a pipe, by its path under /dev/fd.
  int pipeFds[2];
  ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
  // The write end is closed before the run, so after the one line the program reads end of file.
  ASSERT_EQ(::write(pipeFds[1], "TAG0\r\n", 6), 6);
  ::close(pipeFds[1]);
  // The read end is passed in runProgram's second argument, and the program opens the list through
  // the /dev/fd path of that same descriptor number.
  const ProgramResult piped = runProgram(
      {"postscan", {"-U", "-F", "/dev/fd/" + std::to_string(pipeFds[0])}, b.files().root(), {}, "", 30},
      {pipeFds[0]});
  ::close(pipeFds[0]);
  EXPECT_EQ(piped.output, kPostscanOpening + updating(0, "Zero", 1) + notInList(1) + kUpdated);

  // A FIFO that no one writes is read at once, as an empty list.
  ASSERT_EQ(::mkfifo(b.files().path("ECHOES.LST").c_str(), 0666), 0);
  const ProgramResult fifo = b.run({"-U", "-F", "ECHOES.LST"});
  // Both echo areas are reported as not in the list, so the unwritten FIFO counted as an empty
  // list, and the run still ended.
  EXPECT_EQ(fifo.output, kPostscanOpening + notInList(0) + notInList(1) + kUpdated);
  EXPECT_EQ(fifo.exitCode, 0);
}

TEST(IndexMaintenance, AFifoOrDirectoryInTheIndexsPlaceGetsTheErrorLineAlone) {
  struct Case {
    const char* name;
    const char* mode;
    bool fifo;
  } cases[] = {{"FIFO, compile", "-C", true},
               {"FIFO, update", "-U", true},
               {"directory, compile", "-C", false},
               {"directory, update", "-U", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board b;
    b.files().writeAreaFile({makeArea("MSGS\\", "Bad Index"), makeArea("NEXT\\", "Next")});
    writeMessages(b.files(), "MSGS", {{1, {"A", 0}}, {2, {"B", 0}}});
    const std::string next = writeMessages(b.files(), "NEXT", {{1, {"Someone", 0}}});
    const std::string index = b.files().path("MSGS/POSTSCAN.IDX");
    if (c.fifo) {
      ASSERT_EQ(::mkfifo(index.c_str(), 0666), 0);
    } else {
      b.files().makeDirectory("MSGS/POSTSCAN.IDX");
    }
    const ProgramResult r = b.run({c.mode});
    const bool compile = std::string(c.mode) == "-C";
    // Whether the index can be replaced is known before its area line would be printed.
    EXPECT_EQ(r.output, kPostscanOpening + errorCreating(0, "Bad Index") +
                            (compile ? compiling(1, "Next", 1) : updating(1, "Next", 1)) +
                            (compile ? kCompiled : kUpdated));
    EXPECT_EQ(r.exitCode, 0);
    struct stat st {};
    ASSERT_EQ(::lstat(index.c_str(), &st), 0);
    EXPECT_TRUE(c.fifo ? S_ISFIFO(st.st_mode) : S_ISDIR(st.st_mode));
    // The three names are 1.MSG, 2.MSG and the FIFO or directory itself.
    EXPECT_EQ(b.namesIn("MSGS").size(), 3u);  // no temporary file left
    // The bad index in area 0 does not stop area 1 from getting its full index.
    EXPECT_EQ(b.index("NEXT"), next);
  }
}

TEST(IndexMaintenance, MessagesThatAreNoFilesGiveEmptyRecords) {
  for (const char* mode : {"-C", "-U"}) {
    SCOPED_TRACE(mode);
    Board b;
    b.files().writeAreaFile({makeArea("MSGS\\", "General")});
    const std::string whole =
        writeMessages(b.files(), "MSGS", {{1, {"First", 0}}, {3, {"Third", 0}}, {5, {"Fifth", 0}}});
    // A link to a device that would give bytes for ever, and a FIFO that no one writes.
    ASSERT_EQ(::symlink("/dev/urandom", b.files().path("MSGS/2.MSG").c_str()), 0);
    ASSERT_EQ(::mkfifo(b.files().path("MSGS/4.MSG").c_str(), 0666), 0);
    const ProgramResult r = b.run({mode});
    const bool compile = std::string(mode) == "-C";
    EXPECT_EQ(r.output, kPostscanOpening +
                            (compile ? compiling(0, "General", 5) : updating(0, "General", 5)) +
                            (compile ? kCompiled : kUpdated));
    EXPECT_EQ(b.index("MSGS"), whole);
  }
}

TEST(IndexMaintenance, AreaOfTwoThousandMessagesIsIndexedWhole) {
  Board b;
  b.files().writeAreaFile({makeArea("BIG\\", "Big area")});
  std::map<uint32_t, IndexRecord> messages;
  for (uint32_t n = 1; n <= 2000; ++n) {
    // The 20 multiples of 97 up to 1940 are left out; 2000 is not one of them, so the highest
    // number stays 2000.
    if (n % 97 == 0) continue;  // gaps
    messages[n] = {"User " + std::to_string(n), static_cast<uint16_t>(n % 8)};
  }
  const std::string whole = writeMessages(b.files(), "BIG", messages);
  // 2000 records of 38 bytes each make 76000 bytes.
  ASSERT_EQ(whole.size(), 2000u * 38);

  const ProgramResult compiled = b.run({"-C"});
  EXPECT_EQ(compiled.output, kPostscanOpening + compiling(0, "Big area", 2000) + kCompiled);
  EXPECT_EQ(b.index("BIG"), whole);

  // Records that no message gives show that the update leaves the first 1,800 alone: an
  // index written 10 seconds after the messages, which have not changed since.
  const std::string markers = indexBytes(std::vector<IndexRecord>(1800, {"Marker", 0}));
  b.files().writeFile("BIG/POSTSCAN.IDX", markers);
  // The first timespec, UTIME_OMIT, leaves the access time alone. The second, set just below to
  // now plus 10 seconds, becomes the modification time.
  timespec later[2] = {{0, UTIME_OMIT}, {}};
  ::clock_gettime(CLOCK_REALTIME, &later[1]);
  later[1].tv_sec += 10;
  ASSERT_EQ(::utimensat(AT_FDCWD, b.files().path("BIG/POSTSCAN.IDX").c_str(), later, 0), 0);
  const ProgramResult updated = b.run({"-U"});
  EXPECT_EQ(updated.output, kPostscanOpening + updating(0, "Big area", 2000) + kUpdated);
  // Numbers without a message lose their record all the same.
  std::vector<IndexRecord> kept(1800, {"Marker", 0});
  // The 18 multiples of 97 up to 1746 lose their marker. Records from 1801 on come from the
  // messages.
  for (uint32_t n = 97; n <= 1800; n += 97) kept[n - 1] = {};
  // The expected index is 1800 records, markers except the gaps, followed by the compiled bytes of
  // records 1801 to 2000.
  EXPECT_EQ(b.index("BIG"), indexBytes(kept) + whole.substr(1800 * 38));
}

TEST(IndexMaintenance, AreaFileWithoutRecordsPrintsOnlyTheClosingLine) {
  Board b;
  b.files().writeAreaFile({});
  EXPECT_EQ(b.run({"-C"}).output, kPostscanOpening + kCompiled);
  const ProgramResult r = b.run({"-U"});
  EXPECT_EQ(r.output, kPostscanOpening + kUpdated);
  EXPECT_EQ(r.exitCode, 0);
}

TEST(IndexMaintenance, MissingAreaFileEndsTheRunWithExitCodeOne) {
  enum Kind { kMissing, kReadOnly, kFifo };
  struct Case {
    const char* name;
    Kind kind;
    const char* mode;
  } cases[] = {{"missing", kMissing, "-C"},
               {"missing", kMissing, "-U"},
               {"read-only", kReadOnly, "-C"},
               // A FIFO is no area file, and opening it must not wait for a writer.
               {"FIFO", kFifo, "-C"},
               {"FIFO", kFifo, "-U"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.mode);
    Board b;
    b.files().writeMessage("MSGS", 1, "Someone", 0);
    if (c.kind == kReadOnly) {
      b.files().writeAreaFile({makeArea("MSGS\\", "General")});
      b.files().makeReadOnly("MSGAREA.QOR");
    } else if (c.kind == kFifo) {
      ASSERT_EQ(::mkfifo(b.files().path("MSGAREA.QOR").c_str(), 0666), 0);
    }
    const ProgramResult r = b.run({c.mode});
    EXPECT_EQ(r.output, kPostscanOpening + "MSGAREA.QOR Not found!\r\n");
    EXPECT_EQ(r.exitCode, 1);
    // A run that ends early builds no index, even for an area whose messages exist.
    EXPECT_FALSE(b.files().exists("MSGS/POSTSCAN.IDX"));
  }
}

TEST(IndexMaintenance, NeedsNeitherParameterNorDoorFile) {
  Board b;
  b.files().writeAreaFile({makeArea("MSGS\\", "General")});
  b.files().writeMessage("MSGS", 1, "Someone", 0);
  // -A names a parameter file that does not exist; the compile runs anyway and creates no
  // KORVALE.PRM.
  const ProgramResult r = b.run({"-A", "MISSING.PRM", "-C"});
  EXPECT_EQ(r.output, kPostscanOpening + compiling(0, "General", 1) + kCompiled);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_FALSE(b.files().exists("KORVALE.PRM"));
}

TEST(IndexMaintenance, SearchDuringCompileSeesTheOldOrTheNewIndex) {
  Board b;
  ParamRecord params;
  params.zone = 2;
  params.net = 250;
  params.node = 1;
  params.homePath = ".\\";
  b.files().writeParamFile(params);
  b.files().writeDoorFile(
      {"0", "", "Joe Caller", "Joe Caller", "", "50", "", "", "", "", "AB", "QRX"});
  b.files().writeAreaFile({makeArea("MSGS\\", "General")});
  std::map<uint32_t, IndexRecord> messages;
  for (uint32_t n = 1; n <= 4000; ++n) {
    // In the new index, Joe Caller owns 1000, 2000, 3000 and 4000.
    messages[n] = {n % 1000 == 0 ? "Joe Caller" : "Someone Else", 0};
  }
  const std::string fresh = writeMessages(b.files(), "MSGS", messages);
  // The old index names other messages, so each state has its own output.
  std::vector<IndexRecord> oldRecords(3999, {"Someone Else", 0});
  // Indexes 6 and 3998 are messages 7 and 3999, so the old index points the search at other
  // messages than the new one.
  oldRecords[6] = oldRecords[3998] = {"Joe Caller", 0};
  const std::string old = indexBytes(oldRecords);
  b.files().writeFile("OLD.IDX", old);

  // -D: an index missing for a moment would show as an area without messages.
  const std::vector<std::string> search{"-D"};
  b.files().writeFile("MSGS/POSTSCAN.IDX", old);
  const std::string oldOutput = b.run(search).output;
  ASSERT_EQ(b.run({"-C"}).exitCode, 0);
  ASSERT_EQ(b.index("MSGS"), fresh);
  const std::string newOutput = b.run(search).output;
  ASSERT_NE(oldOutput.find("Messages: 7,3999"), std::string::npos) << oldOutput;
  ASSERT_NE(newOutput.find("Messages: 1000,2000,3000,4000"), std::string::npos) << newOutput;

  // Compiles over the old index, again and again, while the searches run.
  std::atomic<bool> stop{false};
  std::thread rebuilder([&] {
    while (!stop) {
      // The old index is put back whole, by a rename, as a compile puts in its own.
      b.files().writeFile("OLD.IDX.copy", old);
      std::filesystem::rename(b.files().path("OLD.IDX.copy"), b.files().path("MSGS/POSTSCAN.IDX"));
      b.run({"-C"});
    }
  });
  int sawOld = 0, sawNew = 0;
  // Each of the 25 searches must match the old or the new output exactly; any other output means
  // it saw a missing or partial index.
  for (int i = 0; i < 25; ++i) {
    const std::string output = b.run(search).output;
    if (output == oldOutput) {
      ++sawOld;
    } else if (output == newOutput) {
      ++sawNew;
    } else {
      ADD_FAILURE() << "search " << i << " saw neither index:\n" << output;
    }
  }
  // The flag ends the loop only after the current compile, so join waits for that compile to
  // finish.
  stop = true;
  rebuilder.join();
  std::printf("searches saw the old index %d times and the new one %d times\n", sawOld, sawNew);
}

}  // namespace
}  // namespace korvale
