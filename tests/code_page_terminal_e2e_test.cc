// The board's names in code page 437 on a sysop's terminal: shown as their characters when
// the locale's character set is UTF-8, and typed characters stored as their one byte; every
// other screen and locale gets the bytes as they are.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "records/param_record.h"
#include "tests/keyed_run.h"
#include "tests/postscan_opening.h"
#include "tests/pty_caller.h"
#include "tests/temp_dir.h"
#include "tools/board_builder.h"

namespace korvale {
namespace {

// An area and a reader with names a German board has.
const std::string kAreaName = "B\x81" "cher \xcd\xcd Kalender";
const std::string kAreaNameUtf8 = "Bücher ══ Kalender";
const std::string kUserName = "J\x94rg M\x81ller";
const std::string kUserNameUtf8 = "Jörg Müller";

class GermanBoard {
 public:
  GermanBoard() : board_(dir_.path()) {
    board_.writeAreaFile({makeArea("MSGS\\", kAreaName, 0, '@', "BUECHER")});
    board_.makeDirectory("MSGS");
    board_.writeFile("USERINFO.QOR",
                     userFileBytes({makeUser(kUserName, 50, "AB", encodeDosDate(2026, 3, 4))}));
    board_.writeLastReadFile("MSGS", {7});
  }
  const BoardBuilder& files() const { return board_; }
  const std::string& path() const { return dir_.path(); }

 private:
  TempDir dir_;
  BoardBuilder board_;
};

// Runs the program with all three streams on a pseudo-terminal that shows bytes as they are
// written (no output post-processing, as a door's screen is); what the terminal showed up
// to the program's end, once `last` has come.
std::string onTerminal(const ProgramRun& run, const std::string& last,
                       const std::string& keys = "") {
  PtyCaller terminal;
  const int slave = ::open(terminal.linePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  termios t{};
  ::tcgetattr(slave, &t);
  t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  ::tcsetattr(slave, TCSANOW, &t);
  ::close(slave);
  BackgroundProgram program(run, terminal.linePath());
  terminal.send(keys);
  std::string shown = terminal.readUntil(last);
  shown += terminal.readToEnd();
  EXPECT_EQ(program.finish().exitCode, 0);
  return shown;
}

struct Screen {
  const char* locale;
  bool terminal;
  bool utf8;  // what the screen should show
};
const Screen kScreens[] = {
    {"C.UTF-8", true, true},
    {"C", true, false},
    {"C.UTF-8", false, false},
};

TEST(CodePageTerminal, CompileShowsAreaNamesInTheTerminalsCharacterSet) {
  for (const Screen& s : kScreens) {
    SCOPED_TRACE(std::string(s.locale) + (s.terminal ? " terminal" : " pipe"));
    GermanBoard board;
    const ProgramRun run{"postscan", {"-C"}, board.path(), {{"LC_ALL", s.locale}}, "", 30};
    const std::string expected =
        (s.terminal ? "\x1b[H\x1b[2J" : "") + kPostscanOpening + "No Messages in area    0 (" +
        (s.utf8 ? kAreaNameUtf8 : kAreaName) + ")\r\n" + "All indexes compiled\r\n";
    if (s.terminal) {
      // What follows the texts is the terminal's own business (its colours put back).
      EXPECT_EQ(onTerminal(run, "compiled\r\n").substr(0, expected.size()), expected);
    } else {
      EXPECT_EQ(runProgram(run).output, expected);
    }
  }
}

TEST(CodePageTerminal, ReaderListingShowsUserNamesInTheTerminalsCharacterSet) {
  for (const Screen& s : kScreens) {
    SCOPED_TRACE(std::string(s.locale) + (s.terminal ? " terminal" : " pipe"));
    GermanBoard board;
    const ProgramRun run{"readlist", {"buecher"}, board.path(), {{"LC_ALL", s.locale}}, "", 30};
    const std::string expected =
        "\n\n\n\n"
        "This program will search a message area and list all users that have\n"
        "read messages in the area\n\n"
        "User Name                   SL  AR Flags                        Last On\n" +
        (s.utf8 ? kUserNameUtf8 : kUserName) + std::string(14, ' ') + "   50  AB" +
        std::string(26, ' ') + "  03/04/2026\n" + "User search completed, found 1 users\n";
    EXPECT_EQ(s.terminal ? onTerminal(run, "found 1 users\n") : runProgram(run).output, expected);
  }
}

TEST(CodePageTerminal, SetupStoresTypedCharactersAsTheirCodePage437Bytes) {
  // "Café ─ €" typed in UTF-8: the euro sign is no character of the code page.
  const std::string origin = "Caf\xc3\xa9 \xe2\x94\x80 \xe2\x82\xac!";
  const std::string keys = origin + kSetupDefaultKeys.substr(kSetupDefaultKeys.find('\r'));
  struct Case {
    const char* locale;
    bool terminal;
    std::string stored;
  } cases[] = {
      {"C.UTF-8", true, "Caf\x82 \xc4 !"},
      {"C", true, origin},
      {"C.UTF-8", false, origin},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.locale) + (c.terminal ? " terminal" : " pipe"));
    TempDir dir;
    const BoardBuilder board(dir.path());
    const std::map<std::string, std::string> environment = {{"LC_ALL", c.locale}};
    if (c.terminal) {
      const std::string shown =
          onTerminal({"kvsetup", {}, dir.path(), environment, "", 30}, "created!", keys);
      if (c.stored != origin) {
        EXPECT_NE(shown.find("* Origin: Café ─ !"), std::string::npos) << "the echo";
      }
    } else {
      EXPECT_EQ(runWithKeys("kvsetup", dir.path(), keys, {}, environment).exitCode, 0);
    }
    const std::string prm = board.readFile("KORVALE.PRM");
    const ParamRecord params = decodeParamRecord(
        std::span(reinterpret_cast<const uint8_t*>(prm.data()), prm.size()));
    EXPECT_EQ(params.originLine, c.stored);
  }
}

}  // namespace
}  // namespace korvale
