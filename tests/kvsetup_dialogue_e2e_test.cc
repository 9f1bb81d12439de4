// KVSETUP from the first question to the written file, typed through a pipe.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/keyed_run.h"
#include "tests/program_runner.h"
#include "tests/temp_dir.h"
#include "tools/board_builder.h"

namespace korvale {
namespace {

using namespace std::string_literals;

const char kInputEnded[] = "Input ended before setup was complete; nothing written.\n";

// The keys of one dialogue, answer by answer; "\r" is Enter, as a terminal sends it.
const std::string kKeys =
    "Korvale Demo Board\r"  // origin line
    "mary ann SMITHH\b\r"   // sysop, with a typing error taken back
    "2:250/7@fidonet\r"     // network address
    "y"                     // a point...
    "250/1\r"               // ...of 250/1
    "\r"                    // Kill/Sent: the default 255
    "0\r"                   // file attach
    "256\r"                 // read private
    "300\r"                 // post read-only: above 256 gives 256
    "-1\r"                  // message handling: below 0 gives 256
    "abc\r"                 // read text file: no digits give 0
    "25x\r"                 // kludge lines: 25
    "10\r"                  // SEEN-BY
    "20\r"                  // crash
    "30\r"                  // unlisted nodes
    "4"                     // logging level
    "-5\r"                  // time-out: the low 8 bits of -5
    "c:\\qor\r"             // home path
    "\r"                    // nodelist path: a lone backslash
    "C:\\QOR\\TEXT\\\r"     // text path
    "c:\\qor\\korvale.log\r"
    "c:\\qor\\newuser\r"
    "\r"  // no welcome file
    "logoff\r"
    "y"         // FOSSIL hot
    "n"         // handles not allowed
    "\r"        // update indexes
    "n"         // not run at logon
    "x"         // show the nodelist origin
    "\r"        // gateway enabled by Enter...
    "396/5\r";  // ...net/node completed with the system's zone

const std::string kOutput =
    "Startup utility for KORVALE version 2.40\n\n"
    "Creating KORVALE Parameter file KORVALE.PRM\n\n"
    "Please answer the following questions.  These questions will be\n"
    "the required information.  You may change any of your answers\n"
    "using the Korvale System configuration editor should you notice a \n"
    "mistake after entry.\n\n"
    "The first thing we're going to do is get some information about\n"
    "your system:\n\n"
    "Please enter your system's name.  This will be used as the default\n"
    "* Origin: line should you not have a custom origin defined in a\n"
    "Group or Echo Mail message area.  This line cannot exceed 50 characters\n"
    "in length.\n\n* Origin: Korvale Demo Board\n"
    "\nNow enter your name (The Sysop): mary ann SMITHH\b \b\n"
    "\nIf you have been given a network address, Please enter it here in\n"
    "the format Zone:Net/Node@Domain: 2:250/7@fidonet\n"
    "Are you operating as a Point? (y/N): Yes\n\n"
    "Please enter your Boss node's Address in the form NET/NODE: 250/1\n"
    // A cleared screen writes nothing into a pipe.
    "Now that we have Information about your system, we need to get\n"
    "some access level restrictions for selected commands in KORVALE.\n"
    "These access levels are a number between 0 and 256.  Selecting 0 will\n"
    "allow all users to use the command, while selecting 256 will not\n"
    "allow ANYONE (Including the Sysop) to use the command.  Default on\n"
    "these questions (Pressing return without entering an access level)\n"
    "will be 255.\n\n"
    "Send netmail messages marked Kill/Sent: \n"
    "Attach files to netmail messages: 0\n"
    "Read private messages: 256\n"
    "Post in Read-Only area: 300\n"
    "Use message handling: -1\n"
    "Read text file into a message: abc\n"
    "See Kludge Lines: 25x\n"
    "See SEEN-BY: Lines: 10\n"
    "Send netmail messages marked as CRASH: 20\n"
    "Send netmail message to unlisted nodes: 30\n"
    "What level of logging would you like? (0 = no log, 5 = Detailed): 4\n"
    "If the user does not enter a keystroke in a certain amount of\n"
    "time, Korvale will drop back to QOR, how long would you like\n"
    "to wait before this time-out? (Minutes): -5\n"
    "Now I need some directory path information.  A path should end with\n"
    "the trailing backslash (\\) although one will be appended should you\n"
    "forget to do so.\n\n"
    "Path where QOR resides: c:\\qor\n"
    "Path to the Nodelist files: \n"
    "QOR's text path (Gfiles): C:\\QOR\\TEXT\\\n"
    "Now we need to set up file names to be used.  These should be \n"
    "complete file names including path.\n\n"
    "Log Name:\nc:\\qor\\korvale.log\n"
    "The following files are files to be displayed.  These file names\n"
    "Should NOT contain an extension.  The extension of .MSG or .CLR\n"
    "will be appended to these file names depending on the ANSI setting\n"
    "of the user.\n"
    "Enter New user file:\nc:\\qor\\newuser\n"
    "Enter normal user welcome file:\n\n"
    "Enter Log off file:\nlogoff\n"
    "The following options are either on or off.  (or Yes or No as the\n"
    "case may be.\n\n"
    "Do you want to leave the FOSSIL driver Hot on exit? (y/N) Yes\n"
    "Do you want to allow the use of handles? (Y/n) No\n"
    "Do you want to update POSTSCAN indexes? (Y/n) Yes\n"
    "Do you want to run POSTSCAN at logon? (Y/n) No\n"
    "Do you want to show the nodelist Origin of EchoMail Messages? (Y/n) Yes\n"
    "One of the newest features of Korvale, is the support for Internet\n"
    "network messages (also referred to as UUCP or usenet).  Do you wish\n"
    "to enable this option?  (You must have a gateway node number available\n"
    "to use this option)  :Yes\n"
    "Enter the Gateway node number in the form ZONE:NET/NODE: 396/5\n"
    "Writing file to disk\n\n"
    "KORVALE.PRM file created!\n\n";

// The file those keys give, spelt out field by field.
std::string expectedFile() {
  std::string b(998, '\0');
  auto text = [&](size_t at, const std::string& s) { b.replace(at, s.size(), s); };
  auto word = [&](size_t at, int value) {
    b[at] = static_cast<char>(value & 0xFF);
    b[at + 1] = static_cast<char>((value >> 8) & 0xFF);
  };
  text(0, "Korvale Demo Board");         // originLine
  text(52, "Mary Ann SMITH");            // sysopName: the first two words capitalised
  word(88, 2);                           // zone
  word(90, 250);                         // net
  word(92, 7);                           // node: the point number
  word(94, 250);                         // bossNet
  word(96, 1);                           // bossNode
  word(98, 255);                         // levelKillSent
  word(100, 0);                          // levelFileAttach
  word(102, 256);                        // levelReadPrivate
  word(104, 256);                        // levelPostReadOnly
  word(106, 256);                        // levelMessageHandling
  word(108, 0);                          // levelReadTextFile
  word(110, 25);                         // levelKludgeLines
  word(112, 10);                         // levelSeenBy
  b[114] = 4;                            // logLevel
  b[115] = static_cast<char>(251);       // inactivityMinutes
  text(116, "C:\\QOR\\");                // homePath
  text(196, "C:\\QOR\\KORVALE.LOG");     // logFile
  text(276, "\\");                       // nodelistPath
  text(516, "C:\\QOR\\TEXT\\");          // textPath (356..515 reserved, zero)
  text(596, "** Quoting @F to @T");      // quoteHeader
  text(676, "C:\\QOR\\NEWUSER");         // newUserFile
  text(756, "");                         // welcomeFile
  text(836, "LOGOFF");                   // logoffFile
  word(916, 20);                         // levelCrash
  word(918, 30);                         // levelUnlistedNode
  text(920, "NNNNNN");                   // switchLetters (926..967 reserved, zero)
  word(968, 0);                          // reservedWord
  word(970, 2);                          // gatewayZone: the system's own
  word(972, 396);                        // gatewayNet
  word(974, 5);                          // gatewayNode
  text(976, "fidonet");                  // domain
  word(996, 0x01 | 0x02 | 0x04 | 0x10);  // optionFlags: hot, no handles, indexes, origin
  return b;
}

TEST(KvsetupDialogue, CompleteDialogueWritesTheExpectedFile) {
  TempDir dir;
  const BoardBuilder board(dir.path());
  const ProgramResult r = runWithKeys("kvsetup", dir.path(), kKeys);
  EXPECT_EQ(r.output, kOutput);
  EXPECT_EQ(r.errors, "");
  EXPECT_EQ(r.exitCode, 0);
  const std::string file = board.readFile("KORVALE.PRM");
  const std::string expected = expectedFile();
  ASSERT_EQ(file.size(), expected.size());
  for (size_t i = 0; i < file.size(); ++i) {
    ASSERT_EQ(static_cast<uint8_t>(file[i]), static_cast<uint8_t>(expected[i])) << "byte " << i;
  }
}

TEST(KvsetupDialogue, EndOfInputMidDialogueWritesNothing) {
  const std::string ended = kInputEnded;
  for (size_t cut : {size_t{0}, size_t{5}, size_t{40}, size_t{60}, kKeys.size() - 1}) {
    SCOPED_TRACE(cut);
    TempDir dir;
    const BoardBuilder board(dir.path());
    const ProgramResult r = runWithKeys("kvsetup", dir.path(), kKeys.substr(0, cut));
    EXPECT_EQ(r.exitCode, 1);
    ASSERT_GE(r.output.size(), ended.size());
    const std::string shown = r.output.substr(0, r.output.size() - ended.size());
    EXPECT_EQ(r.output.substr(shown.size()), ended);
    EXPECT_EQ(kOutput.substr(0, shown.size()), shown);  // the dialogue as far as it got
    EXPECT_FALSE(board.exists("KORVALE.PRM"));
  }
}

// The keys with each Enter and Backspace sent as another terminal sends them.
std::string withEnterAndBackspace(const std::string& enter, char backspace) {
  std::string keys;
  for (char c : kKeys) {
    if (c == '\r') {
      keys += enter;
    } else {
      keys += c == '\b' ? backspace : c;
    }
  }
  return keys;
}

TEST(KvsetupDialogue, LineFeedAndDeleteWorkAsEnterAndBackspace) {
  const struct {
    const char* name;
    std::string keys;
  } cases[] = {
      {"LF and DEL", withEnterAndBackspace("\n", '\x7f')},
      {"CR LF and DEL", withEnterAndBackspace("\r\n", '\x7f')},
      {"CR LF and BS", withEnterAndBackspace("\r\n", '\b')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const BoardBuilder board(dir.path());
    const ProgramResult r = runWithKeys("kvsetup", dir.path(), c.keys);
    EXPECT_EQ(r.output, kOutput);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(board.readFile("KORVALE.PRM"), expectedFile());
  }
}

TEST(KvsetupDialogue, CursorKeyInALineAddsItsScanCode) {
  std::string keys = kKeys;
  const std::string origin = "Korvale Demo Board\r";
  ASSERT_EQ(keys.rfind(origin, 0), 0u);
  keys.replace(0, origin.size(), "A\x1b[AB\x1b[D\r");  // Up gives H, Left gives K
  TempDir dir;
  const BoardBuilder board(dir.path());
  const ProgramResult r = runWithKeys("kvsetup", dir.path(), keys);
  EXPECT_NE(r.output.find("* Origin: A\0HB\0K\n"s), std::string::npos);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(board.readFile("KORVALE.PRM").substr(0, 5), "AHBK\0"s);
}

}  // namespace
}  // namespace korvale
