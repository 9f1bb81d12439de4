/*
 * Runs a program for tests on a pseudo-terminal: the constructor opens the pair, forks, and the
 * child resets signal dispositions and mask, starts a new session, takes the slave as its
 * controlling terminal and as its three standard streams, then calls execProgram. The parent keeps
 * both ends, and readSome appends whatever the master yields to shown_, which waitFor and wait
 * drive under the run's time-out. wait reaps the child into exitCode_ or signal_, and the
 * destructor kills and reaps only a child that neither has recorded.
 */
#include "tests/terminal_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

namespace korvale {

namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

TerminalSession::TerminalSession(const ProgramRun& run, std::vector<std::string> args,
                                 const std::vector<int>& inheritedFds)
    : timeoutSeconds_(run.timeoutSeconds) {
  // Wide enough that a shell echoes a long command line whole.
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 250;
  if (::openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) std::abort();
  ::fcntl(master_, F_SETFD, FD_CLOEXEC);
  ::fcntl(slave_, F_SETFD, FD_CLOEXEC);
  ::tcgetattr(slave_, &atStart_);
  // The parent returns here with the child's id; a failed fork leaves pid_ at -1, which kill and
  // the destructor then skip.
  pid_ = ::fork();
  if (pid_ != 0) return;
  // What the test's own runners changed goes back to what a program normally starts with.
  for (int signal = 1; signal < NSIG; ++signal) ::signal(signal, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  ::setsid();
  ::ioctl(slave_, TIOCSCTTY, 0);
  // dup2 clears close-on-exec on the copies, so the three streams survive the exec while the
  // original slave and master descriptors close.
  for (int stream : {0, 1, 2}) ::dup2(slave_, stream);
  execProgram(run, args, inheritedFds);
}

TerminalSession::TerminalSession(const ProgramRun& run)
    : TerminalSession(run, programArguments(run)) {}

TerminalSession::~TerminalSession() {
  // A child already reaped by wait is not killed or waited for again.
  if (pid_ > 0 && exitCode_ == kRunning && signal_ == 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  ::close(master_);
  ::close(slave_);
}

termios TerminalSession::settings() const {
  termios t{};
  ::tcgetattr(slave_, &t);
  return t;
}

// The slave is not the test's own controlling terminal, so only the master can tell.
pid_t TerminalSession::foregroundGroup() const { return ::tcgetpgrp(master_); }

void TerminalSession::type(const std::string& keys) {
  size_t at = 0;
  while (at < keys.size()) {
    const ssize_t n = ::write(master_, keys.data() + at, keys.size() - at);
    if (n <= 0) return;
    at += static_cast<size_t>(n);
  }
}

bool TerminalSession::waitFor(const std::string& text, size_t from) {
  const auto deadline = Clock::now() + std::chrono::seconds(timeoutSeconds_);
  // A `from` past the end of what is shown keeps reading instead of searching, so only text after
  // that point counts.
  while (shown_.size() < from || shown_.find(text, from) == std::string::npos) {
    if (Clock::now() > deadline) return false;
    readSome(100);
  }
  return true;
}

void TerminalSession::kill(int signal) {
  if (pid_ > 0) ::kill(pid_, signal);
}

int TerminalSession::wait() {
  const auto deadline = Clock::now() + std::chrono::seconds(timeoutSeconds_);
  while (exitCode_ == kRunning && signal_ == 0) {
    readSome(20);
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      if (WIFEXITED(status)) exitCode_ = WEXITSTATUS(status);
      if (WIFSIGNALED(status)) signal_ = WTERMSIG(status);
    } else if (Clock::now() > deadline) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
      signal_ = SIGKILL;
    }
  }
  // Drains output still held in the master once the child has ended, without waiting.
  while (readSome(0)) {
  }
  // kRunning here means a signal ended the child.
  return exitCode_ == kRunning ? -1 : exitCode_;
}

bool TerminalSession::readSome(int timeoutMs) {
  pollfd p{master_, POLLIN, 0};
  // A hang-up with no pending input counts as nothing read.
  if (::poll(&p, 1, timeoutMs) <= 0 || (p.revents & POLLIN) == 0) return false;
  char buffer[4096];
  const ssize_t n = ::read(master_, buffer, sizeof buffer);
  if (n <= 0) return false;
  shown_.append(buffer, static_cast<size_t>(n));
  return true;
}

bool sameTerminalSettings(const termios& a, const termios& b) {
  // Only the control characters and the four flag words are compared, not the line speeds.
  for (int i = 0; i < NCCS; ++i) {
    if (a.c_cc[i] != b.c_cc[i]) return false;
  }
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag;
}

}  // namespace korvale
