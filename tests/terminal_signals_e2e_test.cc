// The sysop's terminal around POSTSCAN's runs: which runs change it, how it comes back
// however a run ends (a signal, a closed pipe, a stop), what job control finds, and how a
// device line is let go when the door is killed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "tests/fault_process.h"
#include "tests/line_board.h"
#include "tests/program_runner.h"
#include "tests/pty_caller.h"
#include "tests/terminal_session.h"
#include "tests/tmux.h"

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

// A local caller's door in an interactive bash in tmux, as a sysop's window, that a sysop
// stops from another window (kill -STOP, which the door never sees) and continues there
// (kill -CONT): it goes on in the background, the shell holding the terminal. The door's
// screen is a FIFO that the test reads only when it says so, so the door waits to write,
// still searching, until then.
class DoorContinuedInTheBackground {
 public:
  DoorContinuedInTheBackground() : board_(longLocalSearch()), fifo_(board_.path() + "/SCREEN") {
    ready_ = start();
  }
  ~DoorContinuedInTheBackground() {
    if (screen_ >= 0) ::close(screen_);
  }
  DoorContinuedInTheBackground(const DoorContinuedInTheBackground&) = delete;
  DoorContinuedInTheBackground& operator=(const DoorContinuedInTheBackground&) = delete;

  // Whether the door took the terminal, was stopped and now goes on in the background.
  bool ready() const { return ready_; }
  const BoardBuilder& files() const { return board_.files(); }
  // Types keys into the window ("Enter" and "Space" are keys, as tmux names them).
  void type(const std::string& keys) { tmux_.run("send-keys " + keys); }
  // The settings of the window's terminal now.
  termios settings() const {
    termios t{};
    const int fd = ::open(terminal_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0) {
      ::tcgetattr(fd, &t);
      ::close(fd);
    }
    return t;
  }
  // Reads the door's screen until `text` has come (true), the door has ended or `reads`
  // looks of 10 ms have passed.
  bool readScreenUntil(const std::string& text, int reads = 3000) {
    for (int i = 0; i < reads && shown_.find(text) == std::string::npos; ++i) {
      pollfd p{screen_, POLLIN, 0};
      if (::poll(&p, 1, 10) <= 0) continue;
      char buffer[4096];
      const ssize_t n = ::read(screen_, buffer, sizeof buffer);
      if (n == 0 && !shown_.empty()) return false;  // the door has ended
      if (n > 0) shown_.append(buffer, static_cast<size_t>(n));
    }
    return shown_.find(text) != std::string::npos;
  }
  const std::string& shown() const { return shown_; }

 private:
  bool start() {
    if (::mkfifo(fifo_.c_str(), 0600) != 0) return false;
    screen_ = ::open(fifo_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    board_.files().writeFile("door.sh", "echo $$ > door.pid\nexec postscan > SCREEN\n");
    tmux_.run("new-session -d -x 120 -y 30 -c " + board_.path() + " 'PATH=" + binDirectory() +
              ":/usr/bin:/bin PS1=\"ready$ \" HISTFILE=/dev/null bash --norc --noprofile -i'");
    // A capture of the window drops the blanks that end a line.
    if (screen_ < 0 || tmux_.waitFor("ready$").find("ready$") == std::string::npos) return false;
    terminal_ = tmux_.run("display -p '#{pane_tty}'");
    while (!terminal_.empty() && terminal_.back() == '\n') terminal_.pop_back();
    type("'sh door.sh' Enter");
    if (!readScreenUntil("Press Space bar to abort the search") || !keyboardRaw(settings())) {
      return false;
    }
    const pid_t door = std::stoi(board_.files().readFile("door.pid"));
    if (door <= 1) return false;  // never a broadcast
    auto state = [door] {
      std::ifstream stat("/proc/" + std::to_string(door) + "/stat");
      std::string pid, name, state;
      stat >> pid >> name >> state;
      return state;
    };
    ::kill(door, SIGSTOP);
    if (!eventually([&] { return state() == "T"; }) ||
        tmux_.waitFor("Stopped").find("Stopped") == std::string::npos) {
      return false;
    }
    ::kill(door, SIGCONT);
    return eventually([&] { return state() != "T"; }) && !keyboardRaw(settings());
  }

  const LineBoard board_;
  const std::string fifo_;
  Tmux tmux_;
  std::string terminal_;
  int screen_ = -1;
  std::string shown_;
  bool ready_ = false;
};

// While the door goes on, a full-screen program (here stty's raw settings) takes the
// terminal; the door's end leaves its settings as they are.
TEST(TerminalJobControl, ADoorContinuedInTheBackgroundLeavesTheTerminalAloneAtItsEnd) {
  if (!Tmux::available()) GTEST_SKIP() << "tmux is missing";
  DoorContinuedInTheBackground door;
  ASSERT_TRUE(door.ready()) << door.shown();
  door.type("'stty -icanon -echo; stty -a >before.new; mv before.new before; wait; "
            "stty -a >after.new; mv after.new after; stty sane' Enter");
  ASSERT_TRUE(eventually([&] { return door.files().exists("before"); }));
  EXPECT_TRUE(door.readScreenUntil("Sorry, No messages waiting for you")) << door.shown().size();
  ASSERT_TRUE(eventually([&] { return door.files().exists("after"); }));
  const std::string before = door.files().readFile("before");
  EXPECT_NE(before.find("-icanon"), std::string::npos) << before;
  EXPECT_EQ(door.files().readFile("after"), before);
}

// Brought to the foreground with fg (which sends a job bash knows to be running no SIGCONT),
// the door takes its settings again at its next look for keys, so the caller's space bar
// aborts the search at once, as after a stop the door saw.
TEST(TerminalJobControl, ADoorContinuedInTheBackgroundGetsItsTerminalBackWithFg) {
  if (!Tmux::available()) GTEST_SKIP() << "tmux is missing";
  DoorContinuedInTheBackground door;
  ASSERT_TRUE(door.ready()) << door.shown();
  door.type("fg Enter");
  // The door goes on as the test reads its screen; once it has its settings again, the test
  // reads no more, so the door waits to write until the space bar is in.
  const size_t before = door.shown().size();
  ASSERT_TRUE(eventually([&] {
    door.readScreenUntil(std::string(1, '\0'), 1);
    return keyboardRaw(door.settings());
  })) << door.shown().size() - before << " bytes read";
  door.type("Space");
  EXPECT_TRUE(door.readScreenUntil("Search Aborted!")) << door.shown().size();
}

}  // namespace
}  // namespace korvale
