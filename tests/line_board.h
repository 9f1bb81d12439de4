#ifndef KORVALE_TESTS_LINE_BOARD_H_
#define KORVALE_TESTS_LINE_BOARD_H_

#include <algorithm>
#include <string>
#include <vector>

#include "tests/postscan_opening.h"
#include "tests/temp_dir.h"
#include "tools/board_builder.h"

namespace korvale {

// A board for one caller, "Joe Caller" (level 50, group A), in a temporary directory, with
// the areas given (none by default, so the search shows only its opening and its summary).
class LineBoard {
 public:
  explicit LineBoard(const std::string& portLine, const std::string& letters = "QRX",
                     const std::vector<AreaRecord>& areas = {})
      : board_(dir_.path()) {
    ParamRecord params;
    params.zone = 2;
    params.net = 250;
    params.node = 1;
    params.homePath = ".\\";
    board_.writeParamFile(params);
    board_.writeAreaFile(areas);
    board_.writeDoorFile(
        {portLine, "", "JOE CALLER", "Joe Caller", "", "50", "", "", "", "", "A", letters});
    board_.writeFile("KVSTATS.QOR", "stats");
    board_.makeDirectory("MSGS");
  }

  const BoardBuilder& files() const { return board_; }
  const std::string& path() const { return dir_.path(); }

 private:
  TempDir dir_;
  BoardBuilder board_;
};

// Areas enough that the search writes more than a line holds, so the door is still writing
// (with -D, through empty areas) when the caller acts.
inline std::vector<AreaRecord> longSearchAreas() {
  return std::vector<AreaRecord>(5000, makeArea("MSGS\\", "An area of the board"));
}

// What the local screen shows of a run, when it is no terminal, before the banner.
inline const std::string kLocalOpening = kPostscanOpening +
                                         "Reading KORVALE.PRM\r\n"
                                         "Reading .\\KORVALE.SYS\r\n";

// The help after the opening lines.
inline const std::string kHelpLines =
    "\r\n ?  This screen\r\n"
    "-A  Alternate PRM file (Default is KORVALE.PRM)\r\n"
    "-C  Compile message indexes\r\n"
    "-D  Disable Real Time message checking\r\n"
    "-F  File name to use for echo area updates\r\n"
    "-N  Do not overwrite area names during message search\r\n"
    "-R  Include received messages in listings\r\n"
    "-U  Update message indexes\r\n"
    "-X  Exclude area number\r\n"
    "\r\n";

// The banner and the search's opening, as a caller with ANSI colours (QRX) receives them.
inline const std::string kColourOpening =
    "\x1b[H\x1b[2J"
    "\x1b[0;32;40mPOSTSCAN -- Mail Waiting utility for KORVALE\r\n"
    "\x1b[0;1;33;40mCopyright (C) 2026 Korvale developers\r\n"
    "\x1b[0;36;40mVersion \x1b[0;1;33;40m3.30\r\n"
    "\r\n"
    "Matrix Address: 2:250/1\r\n"
    "Searching for NEW messages to you...\r\n"
    "\x1b[0;1;31;40mPress Space bar to abort the search\r\n"
    "\r\n";

// An area line and the numbers found in it, as a caller with ANSI colours (QRX) receives them.
inline std::string colourAreaMessages(int area, const std::string& name,
                                      const std::string& numbers) {
  std::string areaNumber = std::to_string(area);
  areaNumber.resize(std::max<size_t>(areaNumber.size(), 3), ' ');
  std::string paddedName = name;
  paddedName.resize(std::max<size_t>(paddedName.size(), 30), ' ');
  return "\x1b[0;36;40m\rArea # " + areaNumber + ": \x1b[0;1;33;40m" + paddedName +
         "\x1b[0;1;31;40m\r\nMessages: \x1b[0;1;33;40m" + numbers + "\r\n";
}

// The summary of a search with matches, and the closing colour, for QRX.
inline std::string colourFound(const std::string& result) {
  return "\x1b[0;1;31;40m\r" + std::string(45, ' ') + "\r\n\r\nSearch Complete\r\n\x1b[0;1;33;40m" +
         result + "\r\n\x1b[0;37;40m";
}

// The summary of a search without matches, and the closing colour, for QRX.
inline const std::string kColourNothingFound =
    "\x1b[0;1;31;40m\r                                             \r\n"
    "\r\n"
    "Search Complete\r\n"
    "\x1b[0;1;33;40mSorry, No messages waiting for you\r\n"
    "\x1b[0;37;40m";

// The same texts without any sequence (the local screen when it is no terminal).
inline const std::string kPlainOpening =
    "POSTSCAN -- Mail Waiting utility for KORVALE\r\n"
    "Copyright (C) 2026 Korvale developers\r\n"
    "Version 3.30\r\n"
    "\r\n"
    "Matrix Address: 2:250/1\r\n"
    "Searching for NEW messages to you...\r\n"
    "Press Space bar to abort the search\r\n"
    "\r\n";

inline const std::string kPlainNothingFound =
    "\r                                             \r\n"
    "\r\n"
    "Search Complete\r\n"
    "Sorry, No messages waiting for you\r\n";

}  // namespace korvale

#endif  // KORVALE_TESTS_LINE_BOARD_H_
