/*
 * Each test queues a dialogue's keys in a FakeConsole, runs runKvsetup against an empty or
 * prepared VirtualDisk, and then checks the exit code, the console's output and clears, and the
 * written parameter record decoded back from disk. Script holds one complete dialogue split into
 * answers, so a test can swap a single answer and keep the rest.
 */
#include "kvsetup/setup_dialogue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/param_record.h"
#include "tests/fake_console.h"
#include "tests/virtual_disk.h"

namespace korvale {
namespace {

const char kInputEnded[] = "Input ended before setup was complete; nothing written.\n";

// The keys of one complete dialogue, answer by answer ("\r" is Enter).
struct Script {
  std::string origin = "The Board\r";
  // The trailing spaces and odd case are there to show the name being trimmed and capitalised:
  // "joe SYSOP  " is stored as "Joe Sysop".
  std::string sysop = "joe SYSOP  \r";
  std::string address = "2:250/7@fidonet\r";
  // "n" answers the point question with no boss address. A case that answers Y must also supply
  // the boss address and its Enter.
  std::string point = "n";  // the key, and the boss address after a Y
  // There are ten level answers in record order. The last three show the edge cases: 256 is stored
  // as it is, an empty answer stores 255, and 0 is kept.
  std::string levels = "10\r11\r12\r13\r14\r15\r16\r256\r\r0\r";
  // The log level takes a single key with no Enter.
  std::string logLevel = "3";
  std::string timeout = "10\r";
  // Paths come back upper-cased with a closing backslash, so "c:\\qor" is stored as "C:\\QOR\\".
  // An answer that already ends in a backslash gets no second one.
  std::string paths = "c:\\qor\rc:\\nodelist\\\rc:\\qor\\text\r";
  std::string fileNames = "c:\\qor\\korvale.log\rnewuser\rwelcome\rlogoff\r";
  // There are five option keys here, because the gateway question follows as its own answer.
  std::string options = "nnnnn";
  std::string gateway = "y1:396/1\r";

  std::string keys() const {
    return origin + sysop + address + point + levels + logLevel + timeout + paths + fileNames +
           options + gateway;
  }
};

struct SetupRun {
  int exitCode = -1;
  FakeConsole console;
};

// All keys are queued before the run starts, so when the queue runs dry setup sees the end of
// input.
SetupRun runSetup(VirtualDisk& disk, const std::string& keys, std::vector<std::string> args = {}) {
  DosFiles files(disk, DriveMap());
  SetupRun run;
  for (char c : keys) run.console.keys.push_back(static_cast<unsigned char>(c));
  SetupHost host{files, run.console};
  run.exitCode = runKvsetup(args, host);
  return run;
}

// The size check catches a short or overlong file before it is decoded.
ParamRecord writtenRecord(const VirtualDisk& disk, const std::string& path = "KORVALE.PRM") {
  const std::string bytes = disk.contents(path);
  EXPECT_EQ(bytes.size(), ParamRecord::kSize);
  return decodeParamRecord(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

bool endsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(Setup, CompleteDialogueFillsEveryField) {
  VirtualDisk disk;
  const SetupRun run = runSetup(disk, Script().keys());
  ASSERT_EQ(run.exitCode, 0) << run.console.output;
  EXPECT_TRUE(
      endsWith(run.console.output, "Writing file to disk\n\nKORVALE.PRM file created!\n\n"));
  // A full dialogue clears the screen seven times. TooLongFileNameIsRefusedBeforeAnyQuestion
  // relies on a refused name giving zero clears.
  EXPECT_EQ(run.console.clears, 7);
  // No keys are left over, which proves Script is exactly one dialogue with no stray answers.
  EXPECT_TRUE(run.console.keys.empty());

  const ParamRecord r = writtenRecord(disk);
  EXPECT_EQ(r.originLine, "The Board");
  EXPECT_EQ(r.sysopName, "Joe Sysop");
  EXPECT_EQ(r.zone, 2);
  EXPECT_EQ(r.net, 250);
  EXPECT_EQ(r.node, 7);
  EXPECT_EQ(r.domain, "fidonet");
  EXPECT_EQ(r.bossNet, 0);
  EXPECT_EQ(r.bossNode, 0);
  const int16_t levels[] = {r.levelKillSent,     r.levelFileAttach,      r.levelReadPrivate,
                            r.levelPostReadOnly, r.levelMessageHandling, r.levelReadTextFile,
                            r.levelKludgeLines,  r.levelSeenBy,          r.levelCrash,
                            r.levelUnlistedNode};
  // The ninth value, 255, comes from the empty answer in Script::levels.
  const int16_t expected[] = {10, 11, 12, 13, 14, 15, 16, 256, 255, 0};
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(levels[i], expected[i]);
  }
  EXPECT_EQ(r.logLevel, 3);
  EXPECT_EQ(r.inactivityMinutes, 10);
  EXPECT_EQ(r.homePath, "C:\\QOR\\");
  EXPECT_EQ(r.nodelistPath, "C:\\NODELIST\\");
  EXPECT_EQ(r.textPath, "C:\\QOR\\TEXT\\");
  EXPECT_EQ(r.logFile, "C:\\QOR\\KORVALE.LOG");
  EXPECT_EQ(r.newUserFile, "NEWUSER");
  EXPECT_EQ(r.welcomeFile, "WELCOME");
  EXPECT_EQ(r.logoffFile, "LOGOFF");
  EXPECT_EQ(r.quoteHeader, "** Quoting @F to @T");
  EXPECT_EQ(std::string(r.switchLetters.begin(), r.switchLetters.end()), "NNNNNN");
  EXPECT_EQ(r.reservedWord, 0);
  // "nnnnn" gives this flag alone, because answering No to handles is what sets kFlagNoHandles
  // (see OptionKeysSetTheirBits).
  EXPECT_EQ(r.optionFlags, ParamRecord::kFlagNoHandles);
  EXPECT_EQ(r.gatewayZone, 1);
  EXPECT_EQ(r.gatewayNet, 396);
  EXPECT_EQ(r.gatewayNode, 1);
}

// Each case swaps only the address, point and gateway answers. An address without a zone stores no
// zone, net or node, and a gateway address borrows its missing parts from the board's own address:
// "9" after 2:250/7 becomes 2:250/9, while after no address it becomes 0:0/9. The boss answer is
// read as at most 11 characters, so "12345/123456" is stored as 12345/12345.
TEST(Setup, AddressAnswersReachTheRecord) {
  const struct {
    const char* name;
    std::string address, point, gateway;
    int zone, net, node, bossNet, bossNode, gatewayZone, gatewayNet, gatewayNode;
    const char* domain;
  } cases[] = {
      {"point", "2:250/7\r", "y250/1\r", "n", 2, 250, 7, 250, 1, 0, 0, 0, ""},
      {"point with a net only", "2:250/7\r", "Y250\r", "n", 2, 250, 7, 250, 0, 0, 0, 0, ""},
      {"boss answer of 11 characters", "2:250/7\r", "y12345/12345\r", "n", 2, 250, 7, 12345, 12345,
       0, 0, 0, ""},
      {"boss answer cut at 11 characters", "2:250/7\r", "y12345/123456\r", "n", 2, 250, 7, 12345,
       12345, 0, 0, 0, ""},
      {"no address", "\r", "n", "n", 0, 0, 0, 0, 0, 0, 0, 0, ""},
      {"net/node only", "250/7@fidonet\r", "n", "n", 0, 0, 0, 0, 0, 0, 0, 0, ""},
      {"gateway enabled by Enter", "2:250/7\r", "n", "\r1:1/1\r", 2, 250, 7, 0, 0, 1, 1, 1, ""},
      {"gateway bare node", "2:250/7\r", "n", "y9\r", 2, 250, 7, 0, 0, 2, 250, 9, ""},
      {"gateway net/node", "2:250/7\r", "n", "Y396/5\r", 2, 250, 7, 0, 0, 2, 396, 5, ""},
      {"gateway zone:net only", "2:250/7\r", "n", "y1:396\r", 2, 250, 7, 0, 0, 1, 396, 0, ""},
      {"gateway empty", "2:250/7\r", "n", "y\r", 2, 250, 7, 0, 0, 0, 0, 0, ""},
      {"gateway not a number", "2:250/7\r", "n", "yuucp\r", 2, 250, 7, 0, 0, 0, 0, 0, ""},
      {"gateway after no address", "\r", "n", "y9\r", 0, 0, 0, 0, 0, 0, 0, 9, ""},
      {"domain keeps its case", "1:2/3@FidoNet\r", "n", "n", 1, 2, 3, 0, 0, 0, 0, 0, "FidoNet"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Script script;
    script.address = c.address;
    script.point = c.point;
    script.gateway = c.gateway;
    VirtualDisk disk;
    const SetupRun run = runSetup(disk, script.keys());
    ASSERT_EQ(run.exitCode, 0) << run.console.output;
    const ParamRecord r = writtenRecord(disk);
    EXPECT_EQ(r.zone, c.zone);
    EXPECT_EQ(r.net, c.net);
    EXPECT_EQ(r.node, c.node);
    EXPECT_EQ(r.domain, c.domain);
    EXPECT_EQ(r.bossNet, c.bossNet);
    EXPECT_EQ(r.bossNode, c.bossNode);
    EXPECT_EQ(r.gatewayZone, c.gatewayZone);
    EXPECT_EQ(r.gatewayNet, c.gatewayNet);
    EXPECT_EQ(r.gatewayNode, c.gatewayNode);
  }
}

// Yes on the five questions sets 0x01, clears 0x02 and sets 0x04, 0x08 and 0x10 respectively, so
// "yyyyy" gives 0x1D and "YNNNN" gives 0x01|0x02 = 0x03. Enter and any other key take the
// capitalised default (No, Yes, Yes, Yes, Yes), which gives 0x1C. The echo block checks that each
// answer is printed as Yes or No.
TEST(Setup, OptionKeysSetTheirBits) {
  const char* const questions[] = {
      "Do you want to leave the FOSSIL driver Hot on exit? (y/N) ",
      "Do you want to allow the use of handles? (Y/n) ",
      "Do you want to update POSTSCAN indexes? (Y/n) ",
      "Do you want to run POSTSCAN at logon? (Y/n) ",
      "Do you want to show the nodelist Origin of EchoMail Messages? (Y/n) ",
  };
  const struct {
    std::string keys;
    uint16_t flags;
    const char* echoes[5];
  } cases[] = {
      {"nnnnn", 0x02, {"No", "No", "No", "No", "No"}},
      {"yyyyy", 0x1D, {"Yes", "Yes", "Yes", "Yes", "Yes"}},
      {"\r\r\r\r\r", 0x1C, {"No", "Yes", "Yes", "Yes", "Yes"}},
      {"YNNNN", 0x03, {"Yes", "No", "No", "No", "No"}},
      {"xxxxx", 0x1C, {"No", "Yes", "Yes", "Yes", "Yes"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    Script script;
    script.options = c.keys;
    VirtualDisk disk;
    const SetupRun run = runSetup(disk, script.keys());
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_EQ(writtenRecord(disk).optionFlags, c.flags);
    std::string block;
    for (int i = 0; i < 5; ++i) block += questions[i] + std::string(c.echoes[i]) + "\n";
    EXPECT_NE(run.console.output.find(block), std::string::npos) << run.console.output;
  }
}

// Every key other than y or Y keeps the file. The run then ends at once with exit code 0, and the
// Script keys stay unread.
TEST(Setup, AnExistingFileIsKeptUnlessTheSysopAgrees) {
  const std::string question =
      "Startup utility for KORVALE version 2.40\n\n"
      "KORVALE.PRM already exists,  would you like to delete and rebuild it? (y/N) ";
  for (const char* key : {"n", "N", "\r", "x"}) {
    SCOPED_TRACE(key);
    VirtualDisk disk;
    disk.addFile("KORVALE.PRM", "old");
    const SetupRun run = runSetup(disk, key + Script().keys());
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.console.output, question + "No\n");
    EXPECT_EQ(disk.contents("KORVALE.PRM"), "old");
  }
  {
    SCOPED_TRACE("Y rebuilds");
    VirtualDisk disk;
    disk.addFile("KORVALE.PRM", "old");
    const SetupRun run = runSetup(disk, std::string("y").append(Script().keys()));
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.console.output.rfind(question + "Yes\nCreating KORVALE Parameter file", 0), 0u);
    EXPECT_EQ(writtenRecord(disk).originLine, "The Board");
  }
  {
    // Y deletes the old file before any other question is asked, so input ending right after it
    // leaves no file at all and exit code 1.
    SCOPED_TRACE("Y deletes at once");
    VirtualDisk disk;
    disk.addFile("KORVALE.PRM", "old");
    const SetupRun run = runSetup(disk, "Y");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_FALSE(disk.has("KORVALE.PRM"));
  }
}

// The old lower-case name is removed, and the new file is read back under the upper-case name.
TEST(Setup, RebuiltFileTakesTheDosNameOfTheFileItReplaces) {
  VirtualDisk disk;
  disk.addFile("korvale.prm", "old");
  const SetupRun run = runSetup(disk, std::string("y").append(Script().keys()));
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_FALSE(disk.has("korvale.prm"));
  EXPECT_EQ(writtenRecord(disk).originLine, "The Board");
}

// With no rebuild question asked, the Script keys start straight at the first question, and the
// failure only shows when the file is opened for writing.
TEST(Setup, ReadOnlyFileIsNotOfferedAndCannotBeReplaced) {
  VirtualDisk disk;
  disk.addFile("KORVALE.PRM", "old", /*readOnly=*/true);
  const SetupRun run = runSetup(disk, Script().keys());
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.console.output.find("already exists"), std::string::npos);
  EXPECT_TRUE(
      endsWith(run.console.output,
               "Writing file to disk\n\nCould not open KORVALE.PRM.  All setup is lost!\n\n"));
  EXPECT_EQ(disk.contents("KORVALE.PRM"), "old");
}

// The argument BOARD gives the file name BOARD.PRM. Writes fail after 100 bytes, and no partial
// file may remain.
TEST(Setup, FailedWriteIsReportedAndNothingIsLeft) {
  VirtualDisk disk;
  disk.failWritesAfter(100);
  const SetupRun run = runSetup(disk, Script().keys(), {"BOARD"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(
      endsWith(run.console.output,
               "Writing file to disk\n\nCould not write BOARD.PRM.  All setup is lost!\n\n"));
  EXPECT_FALSE(disk.has("BOARD.PRM"));
}

// The missing directory NODIR is not created, so opening the file fails.
TEST(Setup, MissingDirectoryCannotBeCreated) {
  VirtualDisk disk;
  const SetupRun run = runSetup(disk, Script().keys(), {"NODIR\\BOARD"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(
      endsWith(run.console.output, "Could not open NODIR\\BOARD.PRM.  All setup is lost!\n\n"));
}

// The cut runs over every prefix of the keys, from none up to one short of the whole dialogue.
// Each one must end with the input-ended message and write nothing.
TEST(Setup, EndOfInputAnywhereWritesNothing) {
  const std::string keys = Script().keys();
  for (size_t cut = 0; cut < keys.size(); ++cut) {
    SCOPED_TRACE(cut);
    VirtualDisk disk;
    const SetupRun run = runSetup(disk, keys.substr(0, cut));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(endsWith(run.console.output, kInputEnded));
    EXPECT_EQ(run.console.output.find("Writing file"), std::string::npos);
    EXPECT_FALSE(disk.has("KORVALE.PRM"));
  }
}

// Input ends at the rebuild question, before any answer, so the old file must survive.
TEST(Setup, EndOfInputAtTheRebuildQuestionKeepsTheFile) {
  VirtualDisk disk;
  disk.addFile("KORVALE.PRM", "old");
  const SetupRun run = runSetup(disk, "");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(endsWith(run.console.output, "(y/N) " + std::string(kInputEnded)));
  EXPECT_EQ(disk.contents("KORVALE.PRM"), "old");
}

// Whatever extension the argument has is replaced by .PRM before the length is checked.
TEST(Setup, TooLongFileNameIsRefusedBeforeAnyQuestion) {
  {
    VirtualDisk disk;
    // 76 letters plus ".PRM" make 80 characters, one over the limit, so no screen is cleared and
    // no key is read.
    const std::string name(76, 'A');  // 80 characters with ".PRM"
    const SetupRun run = runSetup(disk, Script().keys(), {name + ".CFG"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.console.output,
              "The parameter file name " + name + ".PRM is too long (at most 79 characters).\n");
    EXPECT_EQ(run.console.clears, 0);
    EXPECT_EQ(run.console.keys.size(), Script().keys().size());
  }
  {
    VirtualDisk disk;
    const std::string name(75, 'A');  // exactly 79 characters
    const SetupRun run = runSetup(disk, Script().keys(), {name});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(disk.has(name + ".PRM"));
  }
  {
    VirtualDisk disk;
    // The name is cut at its first dot before .PRM is added, so the 100 X's never count towards
    // the length.
    const std::string name = "SHORT." + std::string(100, 'X');  // cut at the dot first
    const SetupRun run = runSetup(disk, Script().keys(), {name});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(disk.has("SHORT.PRM"));
  }
}

}  // namespace
}  // namespace korvale
