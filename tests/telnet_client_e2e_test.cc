// A caller with a real telnet client (Debian's `telnet`, in a tmux pane) reaching the door
// on a telnet line that socat hands over as descriptor 3, as a board's launcher does: the
// space bar aborts the search at once, without Enter.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "tests/line_board.h"
#include "tests/program_runner.h"
#include "tests/tmux.h"

namespace korvale {
namespace {

bool installed(const char* program) {
  return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

// A TCP port of the loopback that nothing listens on now.
int freePort() {
  const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  int port = -1;
  if (::bind(s, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
      ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
    port = ntohs(address.sin_port);
  }
  ::close(s);
  return port;
}

TEST(TelnetClient, SpaceBarAbortsTheSearchWithoutEnter) {
  for (const char* program : {"tmux", "telnet", "socat"}) {
    if (!installed(program)) GTEST_SKIP() << program << " is missing";
  }
  // Output enough (some 3 MB) that the door is still searching, held back by the line, while
  // the client shows the first areas, however much the sockets between them hold.
  LineBoard board("1", "QRX",
                  std::vector<AreaRecord>(50000, makeArea("MSGS\\", "An area of the board")));
  const int port = freePort();
  ASSERT_GT(port, 0);
  const std::string listen = "TCP-LISTEN:" + std::to_string(port) + ",bind=127.0.0.1,reuseaddr";
  const std::string door = "EXEC:'" + programPath("postscan") + " -D',fdin=3,fdout=3";
  const std::string script = board.path() + "/door.sh";
  {
    std::FILE* f = std::fopen(script.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fprintf(f,
                 "cd '%s' || exit\n"
                 "KORVALE_PORT0=telnet:3 socat \"%s\" \"%s\" > screen.txt 2>&1 &\n"
                 "sleep 1\n"
                 "exec telnet 127.0.0.1 %d\n",
                 board.path().c_str(), listen.c_str(), door.c_str(), port);
    std::fclose(f);
  }
  Tmux tmux;
  tmux.run("new-session -d -x 80 -y 25 'sh " + script + "; sleep 120'");
  const std::string searching = tmux.waitFor("Area # ");
  ASSERT_NE(searching.find("Area # "), std::string::npos) << searching;
  tmux.run("send-keys -l ' '");  // the space bar alone, no Enter
  const std::string aborted = tmux.waitFor("Search Aborted!");
  EXPECT_NE(aborted.find("Search Aborted!"), std::string::npos) << aborted;
  EXPECT_EQ(aborted.find("Search Complete"), std::string::npos) << aborted;
  EXPECT_TRUE(board.files().exists("KVSTATS.QOR")) << "an aborted search leaves the statistics";
}

}  // namespace
}  // namespace korvale
