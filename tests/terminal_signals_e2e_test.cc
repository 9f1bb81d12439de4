// The sysop's terminal around POSTSCAN's runs: which runs change it, how it comes back
// however a run ends (a signal, a closed pipe, a stop), what job control finds, and how a
// device line is let go when the door is killed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "tests/fault_process.h"
#include "tests/line_board.h"
#include "tests/program_runner.h"
#include "tests/pty_caller.h"
#include "tests/terminal_session.h"

namespace korvale {
namespace {

// A local caller's search through many areas: on a terminal that the test stops reading,
// the door soon waits to write, still searching.
LineBoard longLocalSearch() { return LineBoard("0", "QRX", longSearchAreas()); }

std::string binDirectory() {
  const std::string path = programPath("postscan");
  return path.substr(0, path.rfind('/'));
}

// Keys one by one without echo, Ctrl-C a key.
bool keyboardRaw(const termios& t) {
  return (t.c_lflag & (ICANON | ECHO)) == 0 && t.c_cc[VINTR] == _POSIX_VDISABLE;
}

// Waits (bounded) until `done` holds.
template <typename Done>
bool eventually(Done done) {
  for (int i = 0; i < 1000; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done();
}

TEST(TerminalSignals, EverySignalThatEndsASearchGivesTheTerminalBack) {
  for (int signal : {SIGALRM, SIGUSR1, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(::strsignal(signal));
    const LineBoard board = longLocalSearch();
    TerminalSession run({"postscan", {}, board.path(), {}, "", 30});
    ASSERT_TRUE(run.waitFor("Press Space bar to abort the search")) << run.shown();
    const termios during = run.settings();
    EXPECT_TRUE(keyboardRaw(during));
    EXPECT_EQ(during.c_oflag & OPOST, 0u);
    run.kill(signal);  // the door may be waiting for the screen: nobody reads it now
    EXPECT_EQ(run.wait(), -1);
    EXPECT_EQ(run.endingSignal(), signal);
    EXPECT_TRUE(sameTerminalSettings(run.settings(), run.settingsAtStart()));
  }
}

// A door that leads its own session (a board that starts it on a terminal without a
// shell): nobody could continue it, so Ctrl-Z does not stop it and its keys stay as they were.
TEST(TerminalSignals, CtrlZWhereNoShellControlsJobsLeavesTheSearchAsItWas) {
  const LineBoard board = longLocalSearch();
  TerminalSession run({"postscan", {}, board.path(), {}, "", 30});
  ASSERT_TRUE(run.waitFor("Press Space bar to abort the search")) << run.shown();
  run.type("\x1a");
  // The search goes on past the stop key: many areas later the keys are read as before.
  ASSERT_TRUE(run.waitFor("Area # ", run.shown().size() + 16384)) << run.shown().size();
  EXPECT_TRUE(keyboardRaw(run.settings()));
  const size_t from = run.shown().size();
  run.type(" ");
  EXPECT_TRUE(run.waitFor("Search Aborted!", from)) << run.shown().substr(from);
  EXPECT_EQ(run.wait(), 0);
  EXPECT_TRUE(sameTerminalSettings(run.settings(), run.settingsAtStart()));
}

TEST(TerminalSignals, ASearchPipedIntoHeadGivesTheTerminalBack) {
  const LineBoard board = longLocalSearch();
  TerminalSession run(
      {"", {}, board.path(), {{"PATH", binDirectory() + ":/usr/bin:/bin"}}, "", 30},
      {"/bin/bash", "-c", "postscan | head -c 200 >/dev/null; echo \"door ${PIPESTATUS[0]}\""});
  EXPECT_EQ(run.wait(), 0);
  EXPECT_NE(run.shown().find("door 141"), std::string::npos) << run.shown();  // SIGPIPE
  EXPECT_TRUE(sameTerminalSettings(run.settings(), run.settingsAtStart()));
}

TEST(TerminalSignals, CtrlCEndsIndexMaintenance) {
  const LineBoard board = longLocalSearch();
  TerminalSession run({"postscan", {"-C"}, board.path(), {}, "", 15});
  ASSERT_TRUE(run.waitFor(" in area    0 ")) << run.shown();
  EXPECT_TRUE(sameTerminalSettings(run.settings(), run.settingsAtStart()));
  run.type("\x03");
  EXPECT_EQ(run.wait(), -1);
  EXPECT_EQ(run.endingSignal(), SIGINT);
  EXPECT_TRUE(sameTerminalSettings(run.settings(), run.settingsAtStart()));
}

TEST(TerminalSignals, AKilledDoorLetsItsDeviceLineGoWithoutHangingUp) {
  PtyCaller caller;
  const auto lineSettings = [&] {
    termios t{};
    const int fd = ::open(caller.linePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ::tcgetattr(fd, &t);
    return std::pair(fd, t);
  };
  auto [fd, t] = lineSettings();
  t.c_cflag |= HUPCL;
  ASSERT_EQ(::tcsetattr(fd, TCSANOW, &t), 0);
  ::close(fd);

  LineBoard board("1");
  FaultProcess door("postscan", {}, board.path(),
                    {{"KORVALE_PORT0", caller.linePath()}});
  // The closing colour is the last the caller gets before the door's closing pause.
  ASSERT_NE(caller.readUntil(kColourNothingFound).find(kColourNothingFound), std::string::npos);
  door.kill(SIGTERM);
  int exitCode = 0;
  ASSERT_TRUE(door.wait(std::chrono::seconds(10), &exitCode));
  EXPECT_EQ(exitCode, -1);
  auto [after, settings] = lineSettings();
  EXPECT_EQ(settings.c_cflag & HUPCL, 0u);
  ::close(after);
}

// An interactive bash on a terminal, with job control, as a sysop has it.
class Shell {
 public:
  explicit Shell(const std::string& directory, const std::vector<int>& inheritedFds = {})
      : session_({"",
                  {},
                  directory,
                  {{"PS1", "$ "}, {"TERM", "dumb"}, {"HISTFILE", "/dev/null"},
                   {"PATH", binDirectory() + ":/usr/bin:/bin"}},
                  "",
                  30},
                 {"/bin/bash", "--norc", "--noprofile", "-i"}, inheritedFds) {
    // Keys typed before the shell reads its first line would be echoed twice.
    ready_ = session_.waitFor("$ ");
  }

  // Types a command line and waits for what it shows, after the line's own echo.
  bool command(const std::string& line, const std::string& shows) {
    if (!ready_) return false;
    const size_t from = session_.shown().size();
    session_.type(line + "\r");
    return session_.waitFor(line, from) &&
           session_.waitFor(shows, session_.shown().find(line, from) + line.size());
  }
  TerminalSession& session() { return session_; }

 private:
  TerminalSession session_;
  bool ready_ = false;
};

std::string received(int socket) {
  std::string out;
  char buffer[4096];
  ssize_t n;
  while ((n = ::recv(socket, buffer, sizeof buffer, MSG_DONTWAIT)) > 0) out.append(buffer, n);
  return out;
}

// Runs that never read the keyboard, started in the background from a board script at a
// terminal: none touches the terminal, so none is stopped for it, and each ends by itself.
TEST(TerminalJobControl, BackgroundRunsAreNeverStoppedForTheTerminal) {
  const LineBoard local("0");
  const LineBoard remote("1");
  int sockets[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets), 0);
  const struct {
    const char* name;
    const LineBoard& board;
    std::string command;
  } cases[] = {
      {"help", local, "postscan ?"},
      {"compile", local, "postscan -C"},
      {"update", local, "postscan -U"},
      {"remote caller", remote, "KORVALE_PORT0=fd:" + std::to_string(sockets[0]) + " postscan"},
  };
  Shell shell(local.path(), {sockets[0]});
  ::close(sockets[0]);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string line = "cd " + c.board.path() + "; " + c.command +
                             " >/dev/null & wait $!; echo \"rc=$?.\"";
    const size_t from = shell.session().shown().size();
    EXPECT_TRUE(shell.command(line, "rc=")) << shell.session().shown();
    EXPECT_TRUE(shell.session().waitFor("rc=0.", from)) << shell.session().shown().substr(from);
  }
  EXPECT_EQ(received(sockets[1]), kColourOpening + kColourNothingFound);
  ::close(sockets[1]);
}

// A sysop stops a local caller's search (from another shell, or with Ctrl-Z at the
// keyboard), brings it back with fg, and the caller's space bar still aborts it.
TEST(TerminalJobControl, AStoppedSearchGetsItsTerminalBackWhenContinued) {
  for (const bool typed : {false, true}) {
    SCOPED_TRACE(typed ? "Ctrl-Z typed" : "kill -TSTP");
    const LineBoard board = longLocalSearch();
    Shell shell(board.path());
    TerminalSession& terminal = shell.session();
    ASSERT_TRUE(shell.command("postscan", "Press Space bar to abort the search"))
        << terminal.shown();
    ASSERT_TRUE(keyboardRaw(terminal.settings()));
    // The door may be waiting for the screen: the test reads no more until it has stopped.
    if (typed) {
      terminal.type("\x1a");
    } else {
      const pid_t door = terminal.foregroundGroup();
      ASSERT_GT(door, 1);  // never a broadcast
      ::kill(door, SIGTSTP);
    }
    ASSERT_TRUE(terminal.waitFor("Stopped")) << terminal.shown();
    EXPECT_FALSE(keyboardRaw(terminal.settings()));
    ASSERT_TRUE(shell.command("fg", "postscan"));
    EXPECT_TRUE(eventually([&] { return keyboardRaw(terminal.settings()); }));
    EXPECT_EQ(terminal.settings().c_oflag & OPOST, 0u);
    const size_t from = terminal.shown().size();
    terminal.type(" ");
    EXPECT_TRUE(terminal.waitFor("Search Aborted!", from)) << terminal.shown().substr(from);
    EXPECT_TRUE(shell.command("echo \"rc=$?.\"", "rc=0.")) << terminal.shown().substr(from);
  }
}

}  // namespace
}  // namespace korvale
