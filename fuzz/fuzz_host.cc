/*
 * Builds the board that the fuzz targets share. addSmallBoard writes a fixed set of files onto a
 * VirtualDisk, using the board_builder encoders for the binary records and smallBoardDoorFile for
 * the door text. diskFiles takes a path-to-bytes snapshot of a disk, so a target can compare the
 * disk before and after a run. A target calls addSmallBoard on a fresh disk before it opens
 * DosFiles over that disk.
 */
#include "fuzz/fuzz_host.h"

#include <vector>

#include "tools/board_builder.h"

namespace korvale {

// Only the port line varies. The third and fourth lines, "JOHN SMITH" and "Johnny", are the names
// that the index-search oracle's forCaller counts as the caller.
std::string smallBoardDoorFile(const std::string& portLine) {
  const std::vector<std::string> lines = {portLine, "38400", "JOHN SMITH", "Johnny", "Springfield",
                                          "100",    "",      "",           "",       "",
                                          "ABC",    "QRX"};
  std::string text;
  // Every line gets CRLF, the last one too, so the text of twelve lines ends in "\r\n".
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

void addSmallBoard(VirtualDisk& disk) {
  ParamRecord params;
  // Only zone, net and node are set here; every other parameter keeps ParamRecord's default.
  params.zone = 2;
  params.net = 250;
  params.node = 7;
  disk.addFile("KORVALE.PRM", paramFileBytes(params));
  disk.addFile("KORVALE.SYS", smallBoardDoorFile());
  disk.addFile("KVSTATS.QOR", "stats");
  // Five records. The echo area is the fourth, at zero-based position 3, which is why
  // echo_list_fuzz looks for "Area Number 3" and for the lower-case "mail/echo/POSTSCAN.IDX".
  disk.addFile(
      "MSGAREA.QOR",
      areaFileBytes(
          {makeArea("MAIL\\ONE\\", "Indexed area", 0, '@', "ONE"),
           makeArea("MAIL\\TWO\\", "Scanned area", 10, 'A', "TWO"), makeArea("", "Empty slot"),
           makeArea("mail\\echo\\", "Echo area", 0, '@', "ECHO.TAG", AreaRecord::kEchoFlag),
           makeArea("MAIL\\SYSOP\\", "Sysop only", 255, 'Z', "SYSOP")}));
  // Includes an empty name and a "JOHN SMITH" record with bit 0x0004, the bit the index-search
  // oracle drops unless received mail is included.
  disk.addFile("MAIL/ONE/POSTSCAN.IDX", indexBytes({{"John Smith", 0},
                                                    {"", 0},
                                                    {"Johnny", 0x0001},
                                                    {"JOHN SMITH", 0x0004},
                                                    {"Someone Else", 0}}));
  disk.addFile("MAIL/ONE/1.MSG", messageBytes("John Smith", 0));
  disk.addFile("MAIL/ONE/3.MSG", messageBytes("Johnny", 0x0001));
  // The names mix case ("2.msg"), zero padding ("07.MSG") and, in 12.MSG, five bytes that
  // messageBytes did not build.
  disk.addFile("MAIL/TWO/1.MSG", messageBytes("john smith", 0x0005));
  disk.addFile("MAIL/TWO/2.msg", messageBytes("Somebody", 0));
  disk.addFile("MAIL/TWO/07.MSG", messageBytes("Johnny", 0));
  disk.addFile("MAIL/TWO/12.MSG", "short");
  disk.addFile("MAIL/TWO/LASTREAD.QOR", lastReadBytes({3, 0, 7, 1}));
  disk.addFile("mail/echo/5.MSG", messageBytes("JOHNNY", 0));
  disk.addFile("ECHO.LST", "ECHO.TAG\r\nOTHER\r\n");
  // The restricted area's directory exists but holds no files.
  disk.addDirectory("MAIL/SYSOP");
  disk.addFile("USERINFO.QOR", userFileBytes({makeUser("John Smith", 100, "ABC", 0x5A21),
                                              makeUser("Hidden User", 20, "", 0x5A21, 0x0002),
                                              makeUser("Mary Jones", 255, "XYZ", 0),
                                              makeUser("Quiet User", 5, "", 0x1234)}));
}

std::map<std::string, std::string> diskFiles(const VirtualDisk& disk) {
  std::map<std::string, std::string> files;
  // The map is keyed by path, so two snapshots compare path by path in sorted order.
  for (const std::string& path : disk.filePaths()) files[path] = disk.contents(path);
  return files;
}

}  // namespace korvale
