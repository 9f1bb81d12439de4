// Writes the seed corpora of the fuzz targets into <directory>/<target>/, from the records the
// tests use, built with the project's own encoders:
//   make_fuzz_seeds fuzz/corpus
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "tools/board_builder.h"

using namespace korvale;

namespace {

using Seeds = std::vector<std::pair<std::string, std::string>>;

// Each text is followed by CRLF, the same form smallBoardDoorFile uses.
std::string lines(const std::vector<std::string>& texts) {
  std::string out;
  for (const std::string& text : texts) out += text + "\r\n";
  return out;
}

// Same twelve-line shape as smallBoardDoorFile, with the port, name, level, groups and terminal
// lines varied.
std::string doorFile(const std::string& port, const std::string& name, const std::string& level,
                     const std::string& groups, const std::string& terminal) {
  return lines(
      {port, "38400", name, "Johnny", "Springfield", level, "", "", "", "", groups, terminal});
}

// The first four areas of addSmallBoard, without the sysop area.
std::string smallAreaFile() {
  return areaFileBytes(
      {makeArea("MAIL\\ONE\\", "Indexed area", 0, '@', "ONE"),
       makeArea("MAIL\\TWO\\", "Scanned area", 10, 'A', "TWO"), makeArea("", "Empty slot"),
       makeArea("mail\\echo\\", "Echo area", 0, '@', "ECHO.TAG", AreaRecord::kEchoFlag)});
}

// Fills the fields that the kvsetup checks constrain: the quote header, switch letters of 'N', and
// option flags 0x1D, which stay within the low five bits.
std::string smallParams() {
  ParamRecord params;
  params.originLine = "The Test Board";
  params.sysopName = "John Smith";
  params.zone = 2;
  params.net = 250;
  params.bossNet = 250;
  params.bossNode = 1;
  params.node = 7;
  params.homePath = "C:\\QOR\\";
  params.quoteHeader = "** Quoting @F to @T";
  params.switchLetters.fill('N');
  params.domain = "fidonet";
  params.optionFlags = 0x1D;
  return paramFileBytes(params);
}

// The last record's 36-character name is one longer than the 35 characters that index_search_fuzz
// expects to survive re-encoding.
std::string smallIndex() {
  return indexBytes({{"John Smith", 0},
                     {"", 0},
                     {"Johnny", 0x0001},
                     {"JOHN SMITH", 0x0004},
                     {"Someone Else", 0},
                     {std::string(36, 'J'), 0x0005}});
}

// Every answer of the setup dialogue, as keys.
std::string setupKeys(bool point, const std::string& gateway) {
  // Answers ending in '\r' are typed lines. "n", "3" and "ynYNn" are answered one key each.
  std::string keys = "My Test BBS\rjohn   smith  \r2:250/7@fidonet\r";
  keys += point ? std::string("y250/1\r") : std::string("n");
  // The numeric answers include a negative one and one with a trailing letter.
  keys += "\r0\r256\r300\r-5\r25x\r\r\r\r\r";
  keys += "3";
  keys += "10\r";
  keys += "c:\\qor\rc:\\nodelist\\\r\r";
  keys += "c:\\qor\\korvale.log\rnewuser\rwelcome\rlogoff\r";
  keys += "ynYNn";
  keys += gateway;
  return keys;
}

// Each seed is one leading byte and then door text. The cases cover CRLF and LF-only endings, a
// file of three lines and lines far over normal length.
Seeds doorFileSeeds() {
  return {
      {"local", std::string(1, '\0') + doorFile("0", "JOHN SMITH", "100", "ABC", "QRX")},
      {"remote", std::string(1, '\1') + doorFile("1", "mary jones   ", "300", "aB", "XQ")},
      {"long-name", std::string(1, '\2') + doorFile("2", std::string(35, 'N'), "255", "", "")},
      {"short-file", std::string(1, '\3') + lines({"letters", "", "Only Name"})},
      {"lf-only", std::string(1, '\0') + "1\n2\nA B C D\nx\n\n-1\n\n\n\n\n@@@@\nQ\n"},
      {"long-lines",
       std::string(1, '\0') + lines({std::string(120, '7'), std::string(60, ' '), "a", "b", "c",
                                     "65535", "", "", "", "", std::string(100, 'G'), "RRRR"})},
  };
}

// The area file is one piece and the parameter bytes are the rest. partial-record keeps 500 of the
// 998 bytes.
Seeds recordsSeeds() {
  return {
      {"small-board", fuzzPiece(smallAreaFile()) + smallParams()},
      {"partial-record",
       fuzzPiece(smallAreaFile() + std::string(100, 'x')) + smallParams().substr(0, 500)},
      {"empty", fuzzPiece("")},
      {"full-slots", fuzzPiece(std::string(186 * 2, 'A')) + std::string(998, 'B')},
  };
}

// Same layout index_search_fuzz reads: an options byte, the index piece, then one piece per
// message. The byte '\3' sets both bit 0 (-R) and bit 1 (-N).
Seeds indexSearchSeeds() {
  const std::string messages = fuzzPiece(messageBytes("John Smith", 0)) +
                               fuzzPiece(messageBytes("Johnny", 0x0005)) +
                               fuzzPiece(messageBytes("Nobody", 0)) + fuzzPiece("short") +
                               fuzzPiece(messageBytes(std::string(36, 'x'), 1));
  return {
      {"index-and-messages", std::string(1, '\0') + fuzzPiece(smallIndex()) + messages},
      {"received-too", std::string(1, '\3') + fuzzPiece(smallIndex()) + messages},
      {"partial-index", std::string(1, '\0') + fuzzPiece(smallIndex() + "John") + messages},
      {"empty-index", std::string(1, '\0') + fuzzPiece("")},
  };
}

// echo_list_fuzz takes the whole input as the list text, so these seeds are raw text with no
// pieces.
Seeds echoListSeeds() {
  return {
      {"two-tags", "ECHO.TAG\r\nOTHER\r\n"},
      {"lower-case", "echo.tag\n"},
      {"trailing-blank", "ECHO.TAG \r\n"},
      {"long-lines", std::string(100, 'E') + "\nECHO.TAG\n"},
      {"many-lines", lines(std::vector<std::string>(20, "X")) + "ECHO.TAG\r\n"},
      {"empty", ""},
  };
}

// Four pieces in order: the area tag, the area file, the user file and the last-read file.
// short-files cuts the area and user bytes short.
Seeds readlistFilesSeeds() {
  const std::string users = userFileBytes(
      {makeUser("John Smith", 100, "ABC", 0x5A21), makeUser("Hidden User", 20, "", 0x5A21, 0x0002),
       makeUser(std::string(37, 'L'), 255, std::string(32, 'F'), 0xFFFF),
       makeUser("Quiet User", 5, "", 0)});
  const std::string areas = areaFileBytes(
      {makeArea("MAIL\\", "Mail", 0, '@', "TAG"), makeArea("", "Here", 0, '@', "HERE")});
  return {
      {"listing", fuzzPiece("tag") + fuzzPiece(areas) + fuzzPiece(users) +
                      fuzzPiece(lastReadBytes({3, 9, 7, 1}))},
      {"current-directory",
       fuzzPiece("HERE") + fuzzPiece(areas) + fuzzPiece(users) + fuzzPiece(lastReadBytes({1}))},
      {"no-area", fuzzPiece("NONE") + fuzzPiece(areas) + fuzzPiece(users) + fuzzPiece("")},
      {"short-files", fuzzPiece("TAG") + fuzzPiece(areas.substr(0, 200)) +
                          fuzzPiece(users.substr(0, 100)) + fuzzPiece("\x01")},
  };
}

Seeds dosFilesSeeds() {
  // An operation is one code byte followed by a path piece.
  auto op = [](char code, const std::string& path) {
    return std::string(1, code) + fuzzPiece(path);
  };
  // The first piece lists entries one per line, with the same names in differing case so that
  // lookups meet near-duplicates.
  const std::string entries = fuzzPiece(
      "MAIL/\nmail/one/\nMAIL/ONE/1.MSG\nMAIL/ONE/1.msg\nmail/one/2.Msg\n!READ.ONL\n"
      "c/QOR/KORVALE.SYS\nc/qor/korvale.sys\n/d/x/.hidden.msg\nsub.msg/\n");
  return {
      {"lookups", entries + op(0, "mail\\ONE\\1.msg") + op(1, "C:\\QOR\\KORVALE.SYS") +
                      op(8, "MAIL\\ONE\\*.MSG") + op(1, "d:/X/.HIDDEN.MSG")},
      {"changes", entries + op(3, "MAIL\\NEW.IDX") + op(4, "mail\\one\\2.MSG") + op(4, "READ.ONL") +
                      op(2, "READ.ONL") + op(0, "MAIL\\ONE")},
      {"replacement", entries + op(5, "MAIL\\ONE\\POSTSCAN.IDX") + op(1, "MAIL\\ONE\\3.MSG") +
                          op(6, "") + op(5, "READ.ONL") + op(5, "KORVALE.PRM") + op(7, "")},
  };
}

Seeds postscanCommandLineSeeds() {
  // A setup byte, then the NUL-joined arguments as one piece (the form splitArguments splits),
  // then the keys as the rest.
  auto seed = [](char setup, const std::vector<std::string>& arguments, const std::string& keys) {
    return std::string(1, setup) + fuzzPiece(joinArguments(arguments)) + keys;
  };
  return {
      {"search", seed(0, {}, "")},
      {"help", seed(0, {"-r", "?", "-C"}, "")},
      {"compile", seed(0, {"-C", "-X", "1"}, "")},
      {"update-echo", seed(0, {"-U", "-Fecho.lst", "-x4"}, "")},
      {"options", seed(0, {"-R", "-D", "-N", "-X", "2", "-A", "KORVALE.PRM"}, "")},
      {"missing-param", seed(0, {"-A"}, "")},
      {"remote-abort", seed(1, {"-R"}, "x ")},
      {"disk-full-compile", seed(0x1A, {"-C"}, "")},
  };
}

Seeds kvsetupCommandLineSeeds() {
  auto seed = [](const std::vector<std::string>& arguments, const std::string& keys) {
    // The arguments form one piece and the keys are the rest, the order kvsetup_command_line_fuzz
    // reads them in.
    return fuzzPiece(joinArguments(arguments)) + keys;
  };
  return {
      {"default-name", seed({}, setupKeys(false, "n"))},
      {"existing-keep", seed({"korvale.cfg"}, "n")},
      {"existing-rebuild", seed({"KORVALE"}, "y" + setupKeys(true, "\r1:2/3\r"))},
      {"read-only", seed({"old.x.y", "ignored"}, setupKeys(false, "n"))},
      {"directory", seed({"MAIL\\ONE\\SETUP"}, setupKeys(false, "y\r"))},
  };
}

// The first byte is the disk state as kvsetup_keys_fuzz reads it. 0x41 fails after 256 bytes with
// a full write; 0x7b fails after 488 bytes with a short write.
Seeds kvsetupKeysSeeds() {
  return {
      {"full", std::string(1, '\0') + setupKeys(false, "n")},
      {"point-gateway", std::string(1, '\0') + setupKeys(true, "y5\r")},
      {"disk-full", std::string(1, '\x41') + setupKeys(false, "n")},
      {"short-write", std::string(1, '\x7b') + setupKeys(true, "\r1:1/1\r")},
      {"ends-early", std::string(1, '\0') + "My BBS\r"},
      {"editing-keys", std::string(1, '\0') + std::string("\b\bab\b\x1b\t\0H", 9) +
                           std::string(60, 'z') + "\r" + setupKeys(false, "n").substr(12)},
  };
}

Seeds readlistCommandLineSeeds() {
  // The whole input is the text. The length 8 keeps the NUL inside "extra".
  return {{"tag", "TWO"},
          {"other-case", "echo.tag"},
          {"none", ""},
          {"unknown", "NOPE"},
          {"extra", std::string("ONE\0more", 8)}};
}

Seeds telnetFilterSeeds() {
  static const char kNegotiation[] =
      "\xFF\xFB\x01\xFF\xFD\x03hello\xFF\xFF world\r\n\xFF\xFA\x18\x00xterm\xFF\xF0"
      "a\r\0b\xFF\xF1\r";
  // sizeof - 1 keeps the embedded NULs and drops only the array's terminating NUL.
  const std::string negotiation(kNegotiation, sizeof kNegotiation - 1);
  return {
      {"plain", fuzzPiece("\x01\x02\x03") + "plain text\r\n"},
      {"negotiation", fuzzPiece("\x00\x05\x02\x07") + negotiation},
      {"split-iac", fuzzPiece(std::string(8, '\0')) + "\xFF\xFF\xFF\xFB\x18\xFF"},
  };
}

}  // namespace

int main(int argc, char** argv) {
  // Exit code 2 for a wrong argument count, and 1 for a failed write.
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_fuzz_seeds <corpus directory>\n");
    return 2;
  }
  const std::filesystem::path root = argv[1];
  const std::pair<const char*, Seeds> corpora[] = {
      {"door_file_fuzz", doorFileSeeds()},
      {"records_fuzz", recordsSeeds()},
      {"index_search_fuzz", indexSearchSeeds()},
      {"echo_list_fuzz", echoListSeeds()},
      {"readlist_files_fuzz", readlistFilesSeeds()},
      {"dos_files_fuzz", dosFilesSeeds()},
      {"postscan_command_line_fuzz", postscanCommandLineSeeds()},
      {"kvsetup_command_line_fuzz", kvsetupCommandLineSeeds()},
      {"kvsetup_keys_fuzz", kvsetupKeysSeeds()},
      {"readlist_command_line_fuzz", readlistCommandLineSeeds()},
      {"telnet_filter_fuzz", telnetFilterSeeds()},
  };
  // One directory per target. create_directories accepts an existing directory, and trunc replaces
  // old seeds of the same name.
  for (const auto& [target, seeds] : corpora) {
    const std::filesystem::path directory = root / target;
    std::filesystem::create_directories(directory);
    for (const auto& [name, bytes] : seeds) {
      std::ofstream out(directory / ("seed-" + name), std::ios::binary | std::ios::trunc);
      out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      // Stops at the first seed that cannot be written.
      if (!out) {
        std::fprintf(stderr, "make_fuzz_seeds: cannot write %s/seed-%s\n", target, name.c_str());
        return 1;
      }
    }
  }
  return 0;
}
