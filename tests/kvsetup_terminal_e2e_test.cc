// KVSETUP on a real terminal: keys typed on a pseudo-terminal, the terminal left as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "tests/program_runner.h"
#include "tests/temp_dir.h"
#include "tools/board_builder.h"

namespace korvale {
namespace {

using namespace std::string_literals;

// A program running with its standard input, output and error on a pseudo-terminal.
class TerminalRun {
 public:
  TerminalRun(const std::string& program, const std::string& directory) {
    if (::openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) {
      ADD_FAILURE() << "openpty";
      return;
    }
    ::fcntl(master_, F_SETFD, FD_CLOEXEC);
    ::tcgetattr(slave_, &atStart_);
    const std::string path = programPath(program);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::setsid();
      ::ioctl(slave_, TIOCSCTTY, 0);
      ::dup2(slave_, 0);
      ::dup2(slave_, 1);
      ::dup2(slave_, 2);
      if (::chdir(directory.c_str()) != 0) ::_exit(126);
      ::execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }

  ~TerminalRun() {
    if (pid_ > 0 && exitCode_ == kRunning) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) ::close(master_);
    if (slave_ >= 0) ::close(slave_);
  }

  // The terminal's settings before the program started.
  const termios& settingsAtStart() const { return atStart_; }
  // The terminal's settings as the program's side sees them now.
  termios settings() const {
    termios t{};
    ::tcgetattr(slave_, &t);
    return t;
  }

  void type(const std::string& keys) {
    ASSERT_EQ(::write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }

  // Reads what the program shows until `text` has appeared (true) or the program has ended
  // or a generous time has passed (false).
  bool waitFor(const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (shown_.find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() > deadline || !readSome()) return false;
    }
    return true;
  }

  // Waits for the program to end and returns its exit code (-1 after a signal or time-out).
  int wait() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (exitCode_ == kRunning && std::chrono::steady_clock::now() < deadline) {
      readSome();
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
    }
    while (readSome(0)) {
    }
    return exitCode_ == kRunning ? -1 : exitCode_;
  }

  const std::string& shown() const { return shown_; }

 private:
  static constexpr int kRunning = -2;

  // Reads what has come within timeoutMs; false when nothing came.
  bool readSome(int timeoutMs = 100) {
    pollfd p{master_, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0 || (p.revents & POLLIN) == 0) return false;
    char buffer[4096];
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n <= 0) return false;
    shown_.append(buffer, static_cast<size_t>(n));
    return true;
  }

  int master_ = -1, slave_ = -1;
  pid_t pid_ = -1;
  int exitCode_ = kRunning;
  termios atStart_{};
  std::string shown_;
};

bool sameSettings(const termios& a, const termios& b) {
  for (int i = 0; i < NCCS; ++i) {
    if (a.c_cc[i] != b.c_cc[i]) return false;
  }
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag;
}

TEST(KvsetupTerminal, KeysTypedOnATerminalAndTheTerminalRestored) {
  TempDir dir;
  const BoardBuilder board(dir.path());
  TerminalRun run("kvsetup", dir.path());
  // Keys typed before the program has its terminal in raw mode would be cooked by the line
  // discipline; its first prompt shows that it has.
  ASSERT_TRUE(run.waitFor("* Origin: ")) << run.shown();
  run.type(
      "A\x1b[AB\x7f"  // Up adds H; DEL takes the B back
      "C\r");
  ASSERT_TRUE(run.waitFor("(The Sysop): ")) << run.shown();
  run.type("joe sysop\r2:250/7\rn" + std::string(10, '\r') + "5" + "\r" + "c:\\qor\r\r\r" +
           "\r\r\r\r" + "nnnnn" + "n");
  EXPECT_EQ(run.wait(), 0);
  EXPECT_TRUE(sameSettings(run.settingsAtStart(), run.settings()));

  const std::string& shown = run.shown();
  // On a terminal the screen is cleared, and a line feed moves down only.
  EXPECT_EQ(shown.rfind("\x1b[H\x1b[2JStartup utility for KORVALE version 2.40\n\n", 0), 0u)
      << shown;
  EXPECT_NE(shown.find("* Origin: A\0HB\b \bC\n"s), std::string::npos) << shown;
  EXPECT_NE(shown.find("\x1b[H\x1b[2JWriting file to disk\n\nKORVALE.PRM file created!\n\n"),
            std::string::npos)
      << shown;

  const std::string file = board.readFile("KORVALE.PRM");
  ASSERT_EQ(file.size(), 998u);
  EXPECT_EQ(file.substr(0, 4), "AHC\0"s);
  EXPECT_EQ(file.substr(116, 8), "C:\\QOR\\\0"s);  // homePath
}

}  // namespace
}  // namespace korvale
