// The indexes beside a real FidoNet tosser, crashmail from Debian's archive, writing the
// board's *.MSG areas: its packet writer makes the mail, it tosses into three areas (lower-case
// n.msg names, the high-water mark 1.msg, paths as tossers write them, without their closing
// backslash), a reader marks mail read, and its maintenance purges and renumbers. After every
// step `postscan -U` leaves the bytes a fresh `-C` writes on a copy of the board, and the
// search shows what the direct scan of the same messages shows.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/fault_process.h"
#include "tests/program_runner.h"
#include "tests/temp_dir.h"
#include "tools/board_builder.h"

namespace korvale {
namespace {

namespace fs = std::filesystem;

// Area tag, its directory as crashmail keeps it, and the msgPath of MSGAREA.QOR.
struct TossedArea {
  const char* tag;
  const char* directory;
  const char* msgPath;
};
constexpr TossedArea kAreas[] = {
    {"FIDOTECH", "msg/fido", "msg\\fido"},  // as a tosser's own configuration writes it
    {"LINUX", "msg/linux", "MSG\\LINUX\\"},
    {"BAD", "msg/bad", "msg\\bad\\"},
};

class TossedBoard {
 public:
  TossedBoard() : board_(dir_.path()) {
    if (!fs::exists("/usr/bin/crashmail")) return;
    ParamRecord params;
    params.zone = 2;
    params.net = 250;
    params.node = 1;
    board_.writeParamFile(params);
    std::vector<AreaRecord> areas;
    for (const TossedArea& a : kAreas) {
      areas.push_back(makeArea(a.msgPath, a.tag));
      board_.makeDirectory(a.directory);
    }
    board_.writeAreaFile(areas);
    board_.writeDoorFile(
        {"0", "", "JOE CALLER", "Joe Caller", "", "50", "", "", "", "", "A", "QRX"});
    for (const char* d : {"pkt", "tmp", "inb", "outb"}) board_.makeDirectory(d);
    const std::string root = dir_.path();
    std::string prefs = "SYSOP \"Sysop\"\nLOGFILE \"" + root + "/crashmail.log\"\nLOGLEVEL 1\n" +
                        "DUPEFILE \"" + root + "/dupes\" 200\nDUPEMODE IGNORE\nDEFAULTZONE 2\n" +
                        "INBOUND \"" + root + "/inb\"\nOUTBOUND \"" + root + "/outb\"\n" +
                        "TEMPDIR \"" + root + "/tmp\"\nCREATEPKTDIR \"" + root + "/tmp\"\n" +
                        "PACKETDIR \"" + root + "/outb\"\nSTATSFILE \"" + root + "/stats\"\n" +
                        "AKA 2:250/1.0\nNODE 2:250/2.0 \"\" \"\"\nMSG_HIGHWATER\n";
    for (const TossedArea& a : kAreas) {
      prefs += std::string("AREA \"") + a.tag + "\" 2:250/1.0 MSG \"" + root + "/" +
               a.directory + "\"\nKEEPNUM 40\n";
    }
    board_.writeFile("crashmail.prefs", prefs);
    board_.writeFile("text.txt", "Mail for the index.\n");
  }

  const std::string& path() const { return dir_.path(); }
  const BoardBuilder& files() const { return board_; }

  // Writes one packet per message with crashmail's packet writer: every third message to the
  // caller, the areas in turn.
  void writePackets(int count, int first) const {
    for (int i = first; i < first + count; ++i) {
      const char* tag = kAreas[i % 2].tag;
      const ProgramResult r = runProgram(
          {"/usr/bin/crashwrite",
           {"DIR", "pkt", "FROMNAME", "Sender " + std::to_string(i), "FROMADDR", "2:250/2",
            "TONAME", i % 3 == 0 ? "Joe Caller" : "Someone " + std::to_string(i), "TOADDR",
            "2:250/1", "SUBJECT", "Test " + std::to_string(i), "AREA", tag, "TEXT", "text.txt",
            "PKTFROMADDR", "2:250/2", "PKTTOADDR", "2:250/1"},
           dir_.path(),
           {},
           "",
           30});
      ASSERT_EQ(r.exitCode, 0) << r.output << r.errors;
    }
  }
  ProgramResult tosser(std::vector<std::string> arguments) const {
    arguments.insert(arguments.begin(), {"SETTINGS", "crashmail.prefs"});
    return runProgram({"/usr/bin/crashmail", arguments, dir_.path(), {}, "", 100});
  }
  void toss(int count, int first) const {
    writePackets(count, first);
    ASSERT_EQ(tosser({"TOSSDIR", "pkt", "NOSECURITY"}).exitCode, 0);
  }
  ProgramResult postscan(std::vector<std::string> arguments = {}) const {
    return runProgram({"postscan", std::move(arguments), dir_.path(), {}, "", 100});
  }

 private:
  TempDir dir_;
  BoardBuilder board_;
};

std::string indexOf(const std::string& board, const TossedArea& area) {
  const std::string path = board + "/" + area.directory + "/POSTSCAN.IDX";
  return fs::exists(path) ? BoardBuilder(board).readFile(std::string(area.directory) +
                                                         "/POSTSCAN.IDX")
                          : "(none)";
}

// The board's indexes are those a compile writes on a copy of it, and its search shows what
// the direct scan of that copy shows.
void expectTrueToTheMessages(const TossedBoard& b, const char* step) {
  SCOPED_TRACE(step);
  TempDir copy;
  fs::copy(b.path(), copy.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  const ProgramResult compiled = runProgram({"postscan", {"-C"}, copy.path(), {}, "", 100});
  ASSERT_EQ(compiled.exitCode, 0);
  for (const TossedArea& a : kAreas) {
    EXPECT_EQ(indexOf(b.path(), a), indexOf(copy.path(), a)) << a.tag;
  }
  const ProgramResult indexed = b.postscan();
  for (const TossedArea& a : kAreas) fs::remove(copy.path() + "/" + a.directory + "/POSTSCAN.IDX");
  const ProgramResult scanned = runProgram({"postscan", {}, copy.path(), {}, "", 100});
  EXPECT_EQ(indexed.exitCode, 0);
  EXPECT_EQ(indexed.output, scanned.output);
  EXPECT_NE(indexed.output.find("Found "), std::string::npos) << indexed.output;
}

void update(const TossedBoard& b) {
  const ProgramResult r = b.postscan({"-U"});
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("All indexes Updated\r\n"), std::string::npos);
}

// Marks every fourth message of an area Received, in place, as a mail reader does.
void readSomeMail(const TossedBoard& b, const TossedArea& area) {
  for (const auto& entry : fs::directory_iterator(b.path() + "/" + area.directory)) {
    const std::string name = entry.path().filename().string();
    if (!name.ends_with(".msg") || std::stoi(name) % 4 != 0) continue;
    const int fd = ::open(entry.path().c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    uint8_t attribute[2];
    ASSERT_EQ(::pread(fd, attribute, 2, 186), 2);
    attribute[0] |= 0x04;
    ASSERT_EQ(::pwrite(fd, attribute, 2, 186), 2);
    ::close(fd);
  }
}

TEST(Tosser, UpdateKeepsTheIndexesTrueThroughTossingReadingPurgingAndRenumbering) {
  ASSERT_TRUE(fs::exists("/usr/bin/crashmail")) << "tools/install_packages.sh installs crashmail";
  TossedBoard b;
  b.toss(60, 0);
  update(b);
  expectTrueToTheMessages(b, "first toss");

  readSomeMail(b, kAreas[0]);
  update(b);
  expectTrueToTheMessages(b, "mail read");

  // Each area keeps its last 40 messages, renumbered from 2 (1.msg is the high-water mark).
  ASSERT_EQ(b.tosser({"SCAN"}).exitCode, 0);
  b.toss(40, 100);
  ASSERT_EQ(runProgram({"/usr/bin/crashmaint", {"SETTINGS", "crashmail.prefs", "MAINT", "PACK"},
                        b.path(), {}, "", 100})
                .exitCode,
            0);
  update(b);
  expectTrueToTheMessages(b, "purged and renumbered");

  b.toss(30, 200);
  update(b);
  expectTrueToTheMessages(b, "tossed after the renumbering");

  const ProgramResult nothing = b.postscan({"-U"});
  EXPECT_EQ(nothing.output.find("Updating"), std::string::npos) << nothing.output;
}

TEST(Tosser, UpdatesRunningBesideALargeTossEndTrue) {
  ASSERT_TRUE(fs::exists("/usr/bin/crashmail")) << "tools/install_packages.sh installs crashmail";
  TossedBoard b;
  b.toss(20, 0);
  update(b);
  b.writePackets(2400, 1000);
  FaultProcess toss("/usr/bin/crashmail", {"SETTINGS", "crashmail.prefs", "TOSSDIR", "pkt",
                                           "NOSECURITY"},
                    b.path(), {});
  int updates = 0;
  while (toss.running()) {
    update(b);
    ++updates;
  }
  int exitCode = -1;
  ASSERT_TRUE(toss.wait(std::chrono::seconds(60), &exitCode));
  EXPECT_EQ(exitCode, 0);
  std::printf("%d updates ran during the toss\n", updates);
  update(b);
  expectTrueToTheMessages(b, "after the toss");
}

}  // namespace
}  // namespace korvale
