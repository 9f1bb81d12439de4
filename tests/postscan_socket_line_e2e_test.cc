// POSTSCAN with the caller on a socket the board hands over: as it is (fd:N) and speaking
// telnet (telnet:N).
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include "tests/line_board.h"
#include "tests/program_runner.h"

namespace korvale {
namespace {

// IAC WILL ECHO, IAC WILL SUPPRESS-GO-AHEAD: a telnet line's first bytes.
const std::string kCharacterMode = "\xff\xfb\x01\xff\xfb\x03";
const std::string kCyan = "\x1b[0;36;40m", kYellow = "\x1b[0;1;33;40m", kRed = "\x1b[0;1;31;40m";

// A connected pair: the board's end goes to the door, the test is the caller at the other.
class CallerSocket {
 public:
  CallerSocket() {
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) std::abort();
    board_ = fds[0];
    caller_ = fds[1];
  }
  ~CallerSocket() {
    ::close(board_);
    hangUp();
  }
  int boardEnd() const { return board_; }
  void send(const std::string& bytes) const {
    ASSERT_EQ(::send(caller_, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
  }
  // What the door sent; the door has ended, so everything is there.
  std::string received() const {
    std::string out;
    char buffer[4096];
    ssize_t n;
    while ((n = ::recv(caller_, buffer, sizeof buffer, MSG_DONTWAIT)) > 0) out.append(buffer, n);
    return out;
  }
  void hangUp() {
    if (caller_ >= 0) ::close(caller_);
    caller_ = -1;
  }

 private:
  int board_ = -1, caller_ = -1;
};

ProgramResult runOnSocket(const LineBoard& board, const std::string& setting,
                          const CallerSocket& socket) {
  return runProgram({"postscan", {}, board.path(), {{"KORVALE_PORT0", setting}}, "", 30},
                    {socket.boardEnd()});
}

// One area whose name holds the byte FFh, which telnet doubles.
LineBoard cafeBoard() { return LineBoard("1", "QRX", {makeArea("MSGS\\", "Caf\xff Talk")}); }

std::string cafeSearch(const std::string& ff) {
  return kColourOpening + kCyan + "\rArea # 0  : " + kYellow + "Caf" + ff + " Talk" +
         std::string(21, ' ') + kColourNothingFound;
}

TEST(PostscanSocketLine, DescriptorPassesBytesAsTheyAre) {
  CallerSocket socket;
  LineBoard board = cafeBoard();
  const ProgramResult r = runOnSocket(board, "fd:" + std::to_string(socket.boardEnd()), socket);
  EXPECT_EQ(socket.received(), cafeSearch("\xff"));
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.output, kLocalOpening + kPlainOpening + "\rArea # 0  : Caf\xff Talk" +
                          std::string(21, ' ') + kPlainNothingFound);
}

TEST(PostscanSocketLine, TelnetDoublesFfAndTakesNegotiationOutOfTheKeys) {
  {
    CallerSocket socket;
    LineBoard board = cafeBoard();
    const ProgramResult r =
        runOnSocket(board, "telnet:" + std::to_string(socket.boardEnd()), socket);
    EXPECT_EQ(socket.received(), kCharacterMode + cafeSearch("\xff\xff"));
    EXPECT_EQ(r.exitCode, 0);
  }
  {
    // Negotiation arrives before the space bar: the search sees the space first and stops.
    CallerSocket socket;
    LineBoard board = cafeBoard();
    socket.send(std::string("\xff\xfd\x01\xff\xfb\x03\xff\xfa\x18\x00\x41\xff\xf0 ", 14));
    const ProgramResult r =
        runOnSocket(board, "telnet:" + std::to_string(socket.boardEnd()), socket);
    EXPECT_EQ(socket.received(),
              kCharacterMode + kColourOpening + kRed + "\r\nSearch Aborted!\r\n" + "\x1b[0;37;40m");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(board.files().exists("KVSTATS.QOR"));
  }
}

TEST(PostscanSocketLine, CallerGoneBeforeTheDoorStartsSeesNothingAndTheRunEnds) {
  for (const char* kind : {"fd:", "telnet:"}) {
    SCOPED_TRACE(kind);
    CallerSocket socket;
    LineBoard board("1");
    socket.hangUp();
    const ProgramResult r = runOnSocket(board, kind + std::to_string(socket.boardEnd()), socket);
    EXPECT_EQ(r.output, kLocalOpening) << "without carrier no text is shown";
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_FALSE(board.files().exists("KVSTATS.QOR"));
  }
}

}  // namespace
}  // namespace korvale
