// The door's search as a caller at the local keyboard sees it: exact bytes on standard
// output for boards built in temporary directories.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

#include "tests/postscan_opening.h"
#include "tests/program_runner.h"
#include "tests/temp_dir.h"
#include "text/format.h"
#include "tools/board_builder.h"

namespace korvale {
namespace {

// Header flag bits; a matching record is listed with "p" for private and "r" for received, as
// "6pr" for both.
constexpr uint16_t kPrivate = MessageHeader::kPrivate;
constexpr uint16_t kReceived = MessageHeader::kReceived;

// Each run prints this before the search header, whatever the arguments; it ends in a blank line.
const std::string kStart = kPostscanOpening +
                           "Reading KORVALE.PRM\r\n"
                           "Reading .\\KORVALE.SYS\r\n"
                           "POSTSCAN -- Mail Waiting utility for KORVALE\r\n"
                           "Copyright (C) 2026 Korvale developers\r\n"
                           "Version 3.30\r\n"
                           "\r\n";

// The default address is the one Board's constructor writes (zone 2, net 250, node 1); received
// selects the wording the -R runs expect, without "NEW".
std::string header(const std::string& address = "2:250/1", bool received = false) {
  return "Matrix Address: " + address + "\r\n" +
         (received ? "Searching for messages to you...\r\n"
                   : "Searching for NEW messages to you...\r\n") +
         "Press Space bar to abort the search\r\n\r\n";
}

// An area line begins with a carriage return so the next can overwrite it, and has no line end;
// areaLine(5, "Tech") is "\rArea # 5  : Tech" and 26 blanks, and a longer name is not cut.
std::string areaLine(int number, const std::string& name) {
  return formatText("\rArea # %-3d: %-30s", number, name.c_str());
}

// A numbers line opens with its own line end, so the area line before it stays standing.
std::string messages(const std::string& numbers) { return "\r\nMessages: " + numbers + "\r\n"; }

// The 45 blanks cover an area line whose name fits its 30 columns: 7 for "Area # ", 3, 2 for ": "
// and 30, 42 in all.
std::string summary(const std::string& result) {
  return "\r" + std::string(45, ' ') + "\r\n\r\nSearch Complete\r\n" + result + "\r\n";
}

// A board with one caller at the local keyboard, "Joe Caller" (level 50, groups AB).
class Board {
 public:
  // board_ is built from dir_.path(), which holds only because dir_ is declared before board_ and
  // so is built first; KVSTATS.QOR lets a test see whether a run removes it.
  Board() : board_(dir_.path()) {
    ParamRecord params;
    params.zone = 2;
    params.net = 250;
    params.node = 1;
    params.homePath = ".\\";
    board_.writeParamFile(params);
    door({});
    board_.writeFile("KVSTATS.QOR", "stats");
  }

  const BoardBuilder& files() const { return board_; }

  // The door file with some lines replaced (line number -> text).
  void door(std::map<int, std::string> lines) {
    // Twelve lines; the keys of lines count from 1, so {3, ""} blanks the third.
    std::vector<std::string> text{"0", "", "JOE CALLER", "Joe Caller", "",   "50",
                                  "",  "", "",           "",           "AB", "QRX"};
    for (const auto& [line, value] : lines) text[line - 1] = value;
    board_.writeDoorFile(text);
  }

  // The input stands for keys typed at the local keyboard during the run; the abort tests pass a
  // space or Ctrl-C here.
  ProgramResult run(std::vector<std::string> args = {}, std::string input = {},
                    std::map<std::string, std::string> env = {}) const {
    return runProgram(
        {"postscan", std::move(args), dir_.path(), std::move(env), std::move(input), 30});
  }

 private:
  TempDir dir_;
  BoardBuilder board_;
};

// The same nine records go to message files in MSGS and to an index in INDEXED, so both ways of
// reading must agree.
TEST(WaitingMailSearch, IndexAndDirectScanShowTheSameLines) {
  Board b;
  b.files().writeAreaFile({makeArea("MSGS\\", "General"), makeArea("INDEXED\\", "Indexed")});
  const std::vector<std::pair<std::string, uint16_t>> mail = {
      {"Joe Caller", 0},         {"Someone", 0},
      {"joe caller", kPrivate},  {"", 0},
      {"JOE CALLER", kReceived}, {"Joe Caller", kPrivate | kReceived},
      {"Joe  Caller", 0},        {"Joe Caller ", 0},
      {"Joe Caller", 0}};
  std::vector<IndexRecord> index;
  for (size_t i = 0; i < mail.size(); ++i) {
    // The empty record fills position 4, so the nth index record keeps standing for message n, as
    // the file names do.
    if (i == 3) {  // number 4 has no message
      index.push_back({});
      continue;
    }
    b.files().writeMessage("MSGS", static_cast<uint32_t>(i + 1), mail[i].first, mail[i].second);
    index.push_back({mail[i].first, mail[i].second});
  }
  b.files().writeIndex("INDEXED", index);

  // Without -R: 1 matches, 3 differs only in case ("3p"), 5 and 6 are received and skipped, 7 has
  // two blanks, 8 a trailing one; 3 per area, 6 in all.
  const ProgramResult r = b.run();
  EXPECT_EQ(r.output, kStart + header() + areaLine(0, "General") + messages("1,3p,9") +
                          areaLine(1, "Indexed") + messages("1,3p,9") +
                          summary("Found 6 messages for you!"));
  EXPECT_EQ(r.exitCode, 0);
  // A completed search removes the statistics file; an aborted one keeps it.
  EXPECT_FALSE(b.files().exists("KVSTATS.QOR"));

  // -R counts received mail too, adding 5r and 6pr: 5 per area, 10 in all.
  const ProgramResult received = b.run({"-R"});
  EXPECT_EQ(received.output, kStart + header("2:250/1", true) + areaLine(0, "General") +
                                 messages("1,3p,5r,6pr,9") + areaLine(1, "Indexed") +
                                 messages("1,3p,5r,6pr,9") + summary("Found 10 messages for you!"));
}

// Area lines carry the slot number, so "Group B" is area 5 although slots 2 to 4 are left out.
TEST(WaitingMailSearch, WhichAreasTheCallerMayRead) {
  Board b;
  b.files().writeAreaFile({
      makeArea("A0\\", "Open to all", 0, '@'),
      makeArea("A1\\", "Level 50", 50, 'A'),
      makeArea("A2\\", "Level 51", 51, 'A'),
      makeArea("", "Empty slot", 0, '@'),
      makeArea("A4\\", "Group b", 0, 'b'),
      makeArea("A5\\", "Group B", 0, 'B'),
      makeArea("A6\\", "No group", 0, '\0'),
      makeArea("A7\\", "Excluded", 0, '@'),
  });
  for (int i : {0, 1, 2, 4, 5, 6, 7}) {
    b.files().writeMessage(formatText("A%d", i), 1, "Joe Caller", 0);
  }
  // Shown: slots 0, 1 (level 50, group A) and 5; left out: 2 needs level 51, 3 has no path, 4's
  // group b differs in case, 6 has none, 7 is excluded by -X7.
  const ProgramResult r = b.run({"-X7"});
  EXPECT_EQ(r.output, kStart + header() + areaLine(0, "Open to all") + messages("1") +
                          areaLine(1, "Level 50") + messages("1") + areaLine(5, "Group B") +
                          messages("1") + summary("Found 3 messages for you!"));
}

TEST(WaitingMailSearch, SummaryTexts) {
  struct Case {
    int messages;
    std::string result;
  } cases[] = {{0, "Sorry, No messages waiting for you"},
               {1, "Found 1 message for you!"},
               {2, "Found 2 messages for you!"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.messages);
    Board b;
    b.files().writeAreaFile({makeArea("M\\", "Mail")});
    // The directory exists even with no message, so the area is searched and shows its line.
    b.files().makeDirectory("M");
    for (int n = 1; n <= c.messages; ++n) b.files().writeMessage("M", n, "Joe Caller", 0);
    // With no match there is no numbers line, only the area line the summary blanks out.
    std::string numbers = c.messages == 0 ? "" : messages(c.messages == 1 ? "1" : "1,2");
    EXPECT_EQ(b.run().output,
              kStart + header() + areaLine(0, "Mail") + numbers + summary(c.result));
  }
}

TEST(WaitingMailSearch, NoAreaToReadAndAnEmptyAreaFile) {
  Board b;
  b.files().writeAreaFile({});
  EXPECT_EQ(b.run().output, kStart + header() + summary("Sorry, No messages waiting for you"));
  // Level 200 is above the caller's 50, so the only area is left out.
  b.files().writeAreaFile({makeArea("M\\", "Sysops", 200)});
  EXPECT_EQ(b.run().output, kStart + header() + summary("Sorry, No messages waiting for you"));
}

TEST(WaitingMailSearch, KeepAreaLinesAndNoDirectScan) {
  Board b;
  b.files().writeAreaFile({makeArea("M\\", "Mail"), makeArea("I\\", "Indexed")});
  b.files().writeMessage("M", 2, "Joe Caller", 0);
  b.files().writeIndex("I", {{"Joe Caller", 0}});
  // -N keeps each area line: a line end follows it before its numbers line.
  EXPECT_EQ(b.run({"-N"}).output, kStart + header() + areaLine(0, "Mail") + "\r\n" + messages("2") +
                                      areaLine(1, "Indexed") + "\r\n" + messages("1") +
                                      summary("Found 2 messages for you!"));
  // -D: an area without an index is not scanned, so Mail shows no numbers and its line is
  // overwritten; Indexed is still read.
  EXPECT_EQ(b.run({"-D"}).output, kStart + header() + areaLine(0, "Mail") + areaLine(1, "Indexed") +
                                      messages("1") + summary("Found 1 message for you!"));
}

TEST(WaitingMailSearch, AnEmptyIndexMeansNoDirectScan) {
  Board b;
  b.files().writeAreaFile({makeArea("M\\", "Mail")});
  b.files().writeMessage("M", 1, "Joe Caller", 0);
  // An index with no records still counts as the area's index, so 1.MSG beside it is not found.
  b.files().writeIndex("M", {});
  EXPECT_EQ(b.run().output, kStart + header() + areaLine(0, "Mail") +
                                summary("Sorry, No messages waiting for you"));
}

TEST(WaitingMailSearch, LongNumberLinesWrapWithNothingLostOrDoubled) {
  Board b;
  b.files().writeAreaFile({makeArea("M\\", "Mail")});
  std::vector<IndexRecord> index;
  for (int n = 1; n <= 40; ++n)
    index.push_back({"Joe Caller", n % 5 == 0 ? kPrivate : uint16_t{0}});
  b.files().writeIndex("M", index);
  // Each line is shown as soon as it grows past 60 characters.
  const std::string first = "1,2,3,4,5p,6,7,8,9,10p,11,12,13,14,15p,16,17,18,19,20p,21,22,23";
  const std::string second = "24,25p,26,27,28,29,30p,31,32,33,34,35p,36,37,38,39,40p";
  // first is 63 characters, 60 without ",23": a line goes out once it passes 60, so 23 ends it and
  // 24 starts the next.
  ASSERT_GT(first.size(), 60u);
  ASSERT_LE(first.size() - 3, 60u);
  EXPECT_EQ(b.run().output, kStart + header() + areaLine(0, "Mail") + messages(first) +
                                messages(second) + summary("Found 40 messages for you!"));
}

TEST(WaitingMailSearch, PointAddressAndLongAreaNames) {
  Board b;
  ParamRecord params;
  params.zone = 2;
  params.net = 999;
  params.node = 7;
  params.bossNet = 250;
  params.bossNode = 1;
  params.homePath = ".\\";
  b.files().writeParamFile(params);
  const std::string name(40, 'N');
  b.files().writeAreaFile({makeArea("M\\", name)});
  b.files().makeDirectory("M");
  // With bossNet and bossNode set the address reads zone:bossNet/bossNode.node, 2:250/1.7; the
  // 40-character name is shown whole.
  EXPECT_EQ(b.run().output, kStart + header("2:250/1.7") + areaLine(0, name) +
                                summary("Sorry, No messages waiting for you"));
}

TEST(WaitingMailSearch, LowerCaseNamesAndDriveLetters) {
  Board b;
  b.files().writeAreaFile({makeArea("MAIL\\LOCAL\\", "Local"), makeArea("D:\\ECHO\\TECH\\", "Tech"),
                           makeArea("mail\\indexed\\", "Indexed")});
  // Area paths are capitals with backslashes; files lie in lower-case directories and message
  // names match in any case.
  b.files().writeMessage("mail/local", 3, "Joe Caller", 0, "3.msg");
  b.files().writeMessage("mail/local", 4, "Joe Caller", 0, "0004.msg");  // not "4.MSG"
  b.files().writeMessage("mail/local", 5, "Joe Caller", 0, "5.Msg");
  b.files().writeMessage("drive_d/echo/tech", 1, "Joe Caller", kPrivate, "1.msg");
  b.files().writeIndex("mail/indexed", {{"Someone", 0}, {"Joe Caller", 0}}, "postscan.idx");
  // The D: drive of the Tech area is found through KORVALE_DRIVE_D, here the board's drive_d
  // directory.
  const ProgramResult r = b.run({}, {}, {{"KORVALE_DRIVE_D", b.files().path("drive_d")}});
  EXPECT_EQ(r.output, kStart + header() + areaLine(0, "Local") + messages("3,5") +
                          areaLine(1, "Tech") + messages("1p") + areaLine(2, "Indexed") +
                          messages("2") + summary("Found 4 messages for you!"));
}

TEST(WaitingMailSearch, ShortAndBrokenMessagesAreNotForTheCaller) {
  Board b;
  b.files().writeAreaFile({makeArea("M\\", "Mail")});
  // Only the first 189 bytes of a message, too short for message 1 to count.
  b.files().writeFile("M/1.MSG", messageBytes("Joe Caller", 0).substr(0, 189));
  b.files().writeMessage("M", 2, "Joe Caller", 0);
  b.files().makeDirectory("M/3.MSG");
  b.files().writeMessage("M", 4, std::string(36, 'x'), 0);  // no NUL in the slot
  b.files().writeMessage("M", 5, "Joe Caller", 0);
  b.files().makeReadOnly("M/5.MSG");  // read-only messages are still read
  // 1 is short, 3 a directory and 4's name has no NUL, so only 2 and read-only 5 count.
  EXPECT_EQ(b.run().output, kStart + header() + areaLine(0, "Mail") + messages("2,5") +
                                summary("Found 2 messages for you!"));
}

TEST(WaitingMailSearch, EntriesThatAreNoFilesNeverHoldTheSearch) {
  Board b;
  b.files().writeAreaFile({makeArea("M\\", "Mail"), makeArea("I\\", "Fifo index")});
  b.files().writeMessage("M", 1, "Joe Caller", 0);
  // Opening this pipe for reading would wait for a writer forever; the run must still finish.
  ASSERT_EQ(::mkfifo(b.files().path("M/2.MSG").c_str(), 0666), 0);  // no writer, ever
  ASSERT_EQ(::mkfifo(b.files().path("M/fifo").c_str(), 0666), 0);
  ASSERT_EQ(::symlink("fifo", b.files().path("M/3.MSG").c_str()), 0);
  // 3.MSG leads to the pipe, 4.MSG to /dev/zero; neither is counted.
  ASSERT_EQ(::symlink("/dev/zero", b.files().path("M/4.MSG").c_str()), 0);
  b.files().writeMessage("M", 5, "Joe Caller", kPrivate);
  // An index that cannot be opened counts as none: the area is scanned.
  b.files().writeMessage("I", 1, "Joe Caller", 0);
  ASSERT_EQ(::mkfifo(b.files().path("I/POSTSCAN.IDX").c_str(), 0666), 0);
  const ProgramResult r = b.run();
  EXPECT_EQ(r.output, kStart + header() + areaLine(0, "Mail") + messages("1,5p") +
                          areaLine(1, "Fifo index") + messages("1") +
                          summary("Found 3 messages for you!"));
  EXPECT_EQ(r.exitCode, 0);
}

TEST(WaitingMailSearch, AnIndexIsReadNoFurtherThanTheHighestMessageNumber) {
  Board b;
  b.files().writeAreaFile({makeArea("M\\", "Huge index")});
  b.files().writeIndex("M", {{"Joe Caller", 0}});
  // A sparse index of 16 GB whose records past message number 65,535 no message can have.
  const std::string path = b.files().path("M/POSTSCAN.IDX");
  const int fd = ::open(path.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  const std::string record = indexBytes({{"Joe Caller", kPrivate}});
  for (const off_t number : {65535, 65536, 400000000}) {
    // Records are 38 bytes, so message n's starts at (n - 1) * 38; for 400,000,000 that is near
    // 15.2e9 bytes, inside the file.
    ASSERT_EQ(::pwrite(fd, record.data(), record.size(), (number - 1) * 38),
              static_cast<ssize_t>(record.size()));
  }
  // Grows the file to 16 << 30 bytes without writing the holes between records.
  ASSERT_EQ(::ftruncate(fd, off_t{16} << 30), 0);
  ::close(fd);
  // 65535 is found; the records for 65536 and 400,000,000 lie past the highest message number and
  // are not reported.
  EXPECT_EQ(b.run().output, kStart + header() + areaLine(0, "Huge index") +
                                messages("1,65535p") + summary("Found 2 messages for you!"));
}

TEST(WaitingMailSearch, AnEmptyCallerNameMatchesNothing) {
  Board b;
  b.door({{3, ""}});
  b.files().writeAreaFile({makeArea("M\\", "Mail")});
  // Records 1 and 3 have empty names and are not counted; record 2 still is.
  b.files().writeIndex("M", {{}, {"Joe Caller", 0}, {}});
  EXPECT_EQ(b.run().output, kStart + header() + areaLine(0, "Mail") + messages("2") +
                                summary("Found 1 message for you!"));
}

TEST(WaitingMailSearch, AMsgPathThatNamesADirectoryIsSearchedInside) {
  for (const bool indexed : {false, true}) {
    SCOPED_TRACE(indexed ? "indexed" : "direct scan");
    Board b;
    // MSGS names a directory without a trailing backslash; NONE names no directory.
    b.files().writeAreaFile({makeArea("MSGS", "No backslash"), makeArea("NONE", "No directory")});
    b.files().writeMessage("MSGS", 2, "Joe Caller", 0);
    // What DOS formed beside the directory is not looked at.
    b.files().writeMessage("", 3, "Joe Caller", 0, "MSGS3.MSG");
    b.files().writeIndex("", {{}, {}, {"Joe Caller", 0}}, "MSGSPOSTSCAN.IDX");
    // Without a directory of that name, the DOS name beside it stays.
    b.files().writeIndex("", {{"Joe Caller", 0}}, "NONEPOSTSCAN.IDX");
    // In the indexed run MSGS's own index names message 2, the number the direct scan takes from
    // 2.MSG, so both runs expect the same output.
    if (indexed) b.files().writeIndex("MSGS", {{}, {"Joe Caller", 0}});
    EXPECT_EQ(b.run().output, kStart + header() + areaLine(0, "No backslash") + messages("2") +
                                  areaLine(1, "No directory") + messages("1") +
                                  summary("Found 2 messages for you!"));
  }
}

TEST(WaitingMailSearch, SpaceOrCtrlCFromTheLocalKeyboardAborts) {
  for (const std::string key : {" ", "\x03"}) {
    SCOPED_TRACE(static_cast<int>(key[0]));
    Board b;
    b.files().writeAreaFile({makeArea("M\\", "Mail"), makeArea("N\\", "More")});
    b.files().writeMessage("M", 1, "Joe Caller", 0);
    b.files().writeMessage("N", 1, "Joe Caller", 0);
    // The key is read before the first area, so no area line appears; the exit code is 0 and the
    // statistics stay.
    const ProgramResult first = b.run({}, key);
    EXPECT_EQ(first.output, kStart + header() + "\r\nSearch Aborted!\r\n");
    EXPECT_EQ(first.exitCode, 0);
    EXPECT_TRUE(b.files().exists("KVSTATS.QOR"));

    // Any other key is dropped; the abort comes before the next area.
    const ProgramResult second = b.run({}, "x" + key);
    EXPECT_EQ(second.output,
              kStart + header() + areaLine(0, "Mail") + messages("1") + "\r\nSearch Aborted!\r\n");
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_TRUE(b.files().exists("KVSTATS.QOR"));
  }
}

}  // namespace
}  // namespace korvale
