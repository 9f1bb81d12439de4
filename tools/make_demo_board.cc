// Builds the demo board of the README in the directory given as the only argument: the
// parameter file, the area file, a door file for a caller at the local keyboard and a few
// areas of stored messages.
#include <cstdio>
#include <string>

#include "readlist/user_record.h"
#include "tools/board_builder.h"

using korvale::AreaRecord;
using korvale::BoardBuilder;
using korvale::MessageHeader;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_demo_board DIRECTORY\n");
    return 2;
  }
  const BoardBuilder board(argv[1]);

  korvale::ParamRecord params;
  params.originLine = "The Demo Board";
  params.sysopName = "Demo Sysop";
  params.zone = 2;
  params.net = 250;
  params.node = 1;
  params.homePath = ".\\";
  board.writeParamFile(params);

  board.writeDoorFile({"0", "Demo Caller", "DEMO CALLER", "Demo Caller", "Demo City", "100", "", "",
                       "", "", "ABC", "QRX"});

  board.writeAreaFile({
      korvale::makeArea("MAIL\\NETMAIL\\", "Netmail", 0, '@'),
      korvale::makeArea("MAIL\\LOCAL\\", "Local chatter", 0, 'A'),
      korvale::makeArea("MAIL\\FIDOTECH\\", "FidoNet technical talk", 10, 'B', "FIDOTECH",
                        AreaRecord::kEchoFlag),
      korvale::makeArea("", "(empty slot)"),
      korvale::makeArea("MAIL\\SYSOPS\\", "Sysops only", 200, '@'),
      korvale::makeArea("MAIL\\LINUX\\", "Linux on the BBS", 0, 'C', "LINUX",
                        AreaRecord::kEchoFlag),
  });

  for (uint32_t n = 1; n <= 12; ++n) {
    const bool toCaller = n % 3 == 0;
    board.writeMessage("MAIL/NETMAIL", n, toCaller ? "Demo Caller" : "Someone Else",
                       toCaller ? MessageHeader::kPrivate : 0);
  }
  for (uint32_t n = 1; n <= 30; ++n) {
    board.writeMessage("MAIL/LOCAL", n, n % 7 == 0 ? "DEMO CALLER" : "All", 0);
  }
  board.writeMessage("MAIL/LOCAL", 31, "Demo Caller", MessageHeader::kReceived);
  // An indexed area, as `postscan -C` leaves it.
  std::vector<korvale::IndexRecord> index;
  for (uint32_t n = 1; n <= 20; ++n) {
    const char* to = n == 4 || n == 17 ? "demo caller" : "All";
    board.writeMessage("MAIL/FIDOTECH", n, to, 0);
    index.push_back({to, 0});
  }
  board.writeIndex("MAIL/FIDOTECH", index);
  board.writeMessage("MAIL/SYSOPS", 1, "Demo Caller", 0);
  // Lower-case names on disk, as boards copied from DOS often have them.
  for (uint32_t n = 1; n <= 8; ++n) {
    board.writeMessage("MAIL/linux", n, n == 5 ? "Demo Caller" : "All", 0,
                       std::to_string(n) + ".msg");
  }
  // Who has read what, for `readlist` on each echo area's tag.
  board.writeUserFile({
      korvale::makeUser("Demo Sysop", 255, "ABCDEFGH", korvale::encodeDosDate(2026, 12, 12)),
      korvale::makeUser("Demo Caller", 100, "A", korvale::encodeDosDate(2026, 12, 1)),
      korvale::makeUser("Quiet Reader", 20, "", korvale::encodeDosDate(2026, 11, 2), 2),
      korvale::makeUser("Never Reads", 10, "", korvale::encodeDosDate(2025, 6, 30)),
  });
  board.writeLastReadFile("MAIL/FIDOTECH", {20, 17, 5, 0});
  board.writeLastReadFile("MAIL/linux", {8, 0, 0, 2});
  board.writeFile("KVSTATS.QOR", "statistics\r\n");
  return 0;
}
