// The telnet launcher of examples/ as a sysop runs it: socat listens on a TCP port and hands
// each connection to postscan on descriptor 3 (telnet:3); each caller who connects gets a
// whole session of his own, and the door's local screen goes to the board's log. The
// program may be named by a path relative to where the launcher starts; one that cannot run
// stops the launcher at once, before any caller gets nothing.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "tests/fault_process.h"
#include "tests/line_board.h"
#include "tests/program_runner.h"

namespace korvale {
namespace {

using Clock = std::chrono::steady_clock;

sockaddr_in loopback(uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// A TCP port that no one listens on now.
uint16_t freePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = loopback(0);
  socklen_t size = sizeof address;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    std::abort();
  }
  ::close(fd);
  return ntohs(address.sin_port);
}

// A caller's connection, once the launcher listens; -1 when it does not within the bound.
int connectWithin(uint16_t port, std::chrono::seconds bound) {
  const Clock::time_point deadline = Clock::now() + bound;
  while (Clock::now() < deadline) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = loopback(port);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return fd;
    ::close(fd);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return -1;
}

// What arrives until the door closes the connection, or the bound passes.
std::string readToEnd(int fd, std::chrono::seconds bound) {
  const Clock::time_point deadline = Clock::now() + bound;
  std::string received;
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd p{fd, POLLIN, 0};
    if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) return received;
    char buffer[4096];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) return received;
    received.append(buffer, static_cast<size_t>(n));
  }
}

// The text without the telnet option negotiation (IAC WILL, WONT, DO or DONT and the option),
// which the driver's own tests check.
std::string withoutNegotiation(const std::string& bytes) {
  std::string text;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto command = static_cast<uint8_t>(i + 1 < bytes.size() ? bytes[i + 1] : 0);
    if (static_cast<uint8_t>(bytes[i]) == 0xFF && command >= 0xFB && command <= 0xFE) {
      i += 2;
    } else {
      text += bytes[i];
    }
  }
  return text;
}

const std::string kLauncher = std::string(KORVALE_EXAMPLES_DIR) + "/telnet-door.sh";

TEST(TelnetLauncher, EachConnectionGetsAWholeSessionOfItsOwn) {
  if (std::system("command -v socat >/dev/null 2>&1") != 0) GTEST_SKIP() << "socat is missing";
  struct Case {
    const char* name;
    std::string directory;  // where the launcher is started
    std::string program;
  } cases[] = {
      {"absolute path", "", programPath("postscan")},
      {"path relative to the launcher's directory", std::string(KORVALE_BIN_DIR) + "/..",
       "bin/postscan"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LineBoard board("1");
    const uint16_t port = freePort();
    FaultProcess launcher(kLauncher, {board.path(), std::to_string(port), c.program}, c.directory,
                          {});
    for (int caller = 0; caller < 2; ++caller) {
      SCOPED_TRACE(testing::Message() << "caller " << caller);
      const int fd = connectWithin(port, std::chrono::seconds(20));
      ASSERT_GE(fd, 0) << "the launcher does not listen on port " << port;
      const std::string received = readToEnd(fd, std::chrono::seconds(30));
      ::close(fd);
      EXPECT_EQ(withoutNegotiation(received), kColourOpening + kColourNothingFound);
    }
    const std::string session = kLocalOpening + kPlainOpening + kPlainNothingFound;
    EXPECT_EQ(board.files().readFile("door.log"), session + session);
  }
}

TEST(TelnetLauncher, AProgramThatCannotRunStopsItBeforeItListens) {
  LineBoard board("1");
  const uint16_t port = freePort();
  const ProgramResult r = runProgram(
      {kLauncher, {board.path(), std::to_string(port), "no/postscan"}, board.path(), {}, ""});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.errors, "telnet-door.sh: " + board.path() + "/no/postscan: no such program\n");
  EXPECT_LT(connectWithin(port, std::chrono::seconds(1)), 0);
}

}  // namespace
}  // namespace korvale
