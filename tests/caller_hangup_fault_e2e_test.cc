// A remote caller on a pseudo-terminal (KORVALE_PORT0 names its slave, the door file's port
// line is 1) who hangs up at 50 moments spread over the whole session, and a caller who
// stops reading: the door always ends by itself with exit code 0, within a bound, with the
// local terminal's settings put back and the caller's line released.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tests/fault_process.h"
#include "tests/temp_dir.h"
#include "tools/board_builder.h"

namespace korvale {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int kHangUps = 50;
constexpr int kAtOnce = 10;
// The door pauses 3 seconds at its close and gives a line that takes nothing 10 seconds; well
// past both, a door still running is hung.
constexpr milliseconds kBound{40000};

// A board whose search sends the caller some 300 KiB: 5000 areas, searched with -D.
class HangUpBoard {
 public:
  HangUpBoard() : board_(dir_.path()) {
    ParamRecord params;
    params.homePath = ".\\";
    board_.writeParamFile(params);
    board_.writeAreaFile(std::vector<AreaRecord>(5000, makeArea("MSGS\\", "An area of the board")));
    board_.writeDoorFile(
        {"1", "", "JOE CALLER", "Joe Caller", "", "50", "", "", "", "", "A", "QRX"});
    board_.makeDirectory("MSGS");
  }
  const std::string& path() const { return dir_.path(); }

 private:
  TempDir dir_;
  BoardBuilder board_;
};

bool sameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// One session: the caller's line, the sysop's terminal (the door's standard streams) and the
// door itself.
struct Session {
  size_t hangUpAfter = SIZE_MAX;  // bytes the caller takes before hanging up
  milliseconds thenWait{0};       // and how long the caller waits before that
  bool reads = true;              // a caller who stops reading never reads at all

  int callerMaster = -1, terminalMaster = -1, terminalSlave = -1;
  termios terminalBefore{};
  std::unique_ptr<FaultProcess> door;
  size_t received = 0;
  Clock::time_point allReceived{}, hungUpAt{};
  bool ended = false;
  int exitCode = -2;

  void start(const std::string& board) {
    int callerSlave = -1;
    char line[256];
    if (::openpty(&callerMaster, &callerSlave, line, nullptr, nullptr) != 0) std::abort();
    ::close(callerSlave);  // the door opens its line itself, by name
    if (::openpty(&terminalMaster, &terminalSlave, nullptr, nullptr, nullptr) != 0) std::abort();
    for (int fd : {callerMaster, terminalMaster, terminalSlave}) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    ::tcgetattr(terminalSlave, &terminalBefore);
    door =
        std::make_unique<FaultProcess>("postscan", std::vector<std::string>{"-D"}, board,
                                       std::map<std::string, std::string>{{"KORVALE_PORT0", line}},
                                       terminalSlave, terminalSlave, terminalSlave);
  }

  void hangUp() {
    if (callerMaster < 0) return;
    ::close(callerMaster);
    callerMaster = -1;
    hungUpAt = Clock::now();
  }

  // Takes what the door sent to either side, without waiting.
  void service() {
    char buffer[8192];
    if (callerMaster >= 0 && reads) {
      const size_t want = std::min(sizeof buffer, hangUpAfter - received);
      const ssize_t n = want == 0 ? 0 : ::read(callerMaster, buffer, want);
      if (n > 0) received += static_cast<size_t>(n);
      if (received >= hangUpAfter && allReceived == Clock::time_point{}) allReceived = Clock::now();
    }
    while (::read(terminalMaster, buffer, sizeof buffer) > 0) {
    }
    if (allReceived != Clock::time_point{} && Clock::now() - allReceived >= thenWait) hangUp();
    if (!ended && !door->running()) {
      ended = door->wait(milliseconds(0), &exitCode);
    }
  }

  ~Session() {
    door.reset();
    for (int fd : {callerMaster, terminalMaster, terminalSlave}) {
      if (fd >= 0) ::close(fd);
    }
  }
};

// Runs sessions side by side until each door has ended or the bound has passed.
void runAll(std::vector<std::unique_ptr<Session>>& sessions, const std::string& board) {
  for (auto& s : sessions) {
    s->start(board);
    ::fcntl(s->callerMaster, F_SETFL, O_NONBLOCK);
    ::fcntl(s->terminalMaster, F_SETFL, O_NONBLOCK);
  }
  const Clock::time_point deadline = Clock::now() + kBound;
  for (;;) {
    std::vector<pollfd> fds;
    bool running = false;
    for (auto& s : sessions) {
      s->service();
      running = running || !s->ended;
      if (s->callerMaster >= 0 && s->reads) fds.push_back({s->callerMaster, POLLIN, 0});
      fds.push_back({s->terminalMaster, POLLIN, 0});
    }
    if (!running || Clock::now() > deadline) break;
    ::poll(fds.data(), fds.size(), 5);
  }
}

void expectEndedWell(Session& s) {
  ASSERT_TRUE(s.ended) << "the door was still running " << kBound.count() << " ms on";
  EXPECT_EQ(s.exitCode, 0);
  termios after{};
  ASSERT_EQ(::tcgetattr(s.terminalSlave, &after), 0);
  EXPECT_TRUE(sameSettings(s.terminalBefore, after)) << "the local terminal stays changed";
}

TEST(CallerHangUp, DoorEndsByItselfWheneverTheCallerHangsUp) {
  HangUpBoard board;
  // A caller who stays to the end: what the whole session sends.
  std::vector<std::unique_ptr<Session>> whole;
  whole.push_back(std::make_unique<Session>());
  runAll(whole, board.path());
  ASSERT_NO_FATAL_FAILURE(expectEndedWell(*whole[0]));
  const size_t total = whole[0]->received;
  ASSERT_GT(total, size_t{100000});

  std::mt19937 random(1954);
  std::uniform_int_distribution<size_t> byte(1, total);
  std::uniform_int_distribution<int> pause(0, 3500);
  for (int first = 0; first < kHangUps; first += kAtOnce) {
    std::vector<std::unique_ptr<Session>> sessions;
    for (int i = first; i < first + kAtOnce; ++i) {
      auto s = std::make_unique<Session>();
      // Most hang up in the middle of the text; the rest after all of it, during the door's
      // closing pause or its release of the line.
      if (i % 5 == 4) {
        s->hangUpAfter = total;
        s->thenWait = milliseconds(pause(random));
      } else {
        s->hangUpAfter = byte(random);
      }
      sessions.push_back(std::move(s));
    }
    runAll(sessions, board.path());
    for (auto& s : sessions) {
      SCOPED_TRACE(testing::Message() << "hang-up after " << s->hangUpAfter << " bytes and "
                                      << s->thenWait.count() << " ms");
      ASSERT_NO_FATAL_FAILURE(expectEndedWell(*s));
    }
  }
}

TEST(CallerHangUp, DoorEndsWhenTheCallerStopsReading) {
  HangUpBoard board;
  std::vector<std::unique_ptr<Session>> sessions;
  sessions.push_back(std::make_unique<Session>());
  sessions[0]->reads = false;
  runAll(sessions, board.path());
  Session& s = *sessions[0];
  ASSERT_NO_FATAL_FAILURE(expectEndedWell(s));
  // Released: once what is still queued on the line is read, no one holds its other side.
  ::fcntl(s.callerMaster, F_SETFL, 0);
  char buffer[8192];
  ssize_t n;
  while ((n = ::read(s.callerMaster, buffer, sizeof buffer)) > 0) {
  }
  EXPECT_EQ(n, -1);
  EXPECT_EQ(errno, EIO);
}

}  // namespace
}  // namespace korvale
