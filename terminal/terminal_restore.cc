#include "terminal/terminal_restore.h"

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "process/fatal_signals.h"
#include "process/signals_held.h"

namespace korvale {

namespace {

struct Kept {
  std::atomic<bool> used{false};
  std::atomic<bool> applied{false};  // the terminal has the run's settings now
  int fd = -1;
  dev_t device = 0;
  bool jobControlled = false;  // our controlling terminal: only its foreground may change it
  int resetFd = -1;
  const char* resetText = nullptr;
  termios found{};
  termios run{};
};

// The program-wide table that the signal handlers must reach: nothing else can hold it.
Kept gTerminals[kMaxTerminals];
bool gHandlersInstalled = false;

constexpr int kStopSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU};

bool inForeground(const Kept& t) {
  return !t.jobControlled || ::tcgetpgrp(t.fd) == ::getpgrp();
}

// Writes the reset text only as far as the terminal takes it at once: a terminal that
// nobody reads must not hold the program.
void writeReset(const Kept& t) {
  if (t.resetText == nullptr) return;
  const char* text = t.resetText;
  size_t left = std::strlen(text);
  while (left > 0) {
    pollfd p{t.resetFd, POLLOUT, 0};
    if (::poll(&p, 1, 0) <= 0 || (p.revents & POLLOUT) == 0) return;
    const ssize_t n = ::write(t.resetFd, text, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text += n;
    left -= static_cast<size_t>(n);
  }
}

void putBack(Kept& t) {
  if (!t.applied.exchange(false)) return;
  // Stopped and continued in the background, the run no longer holds the terminal: its
  // settings are now those of whatever does (the shell, an editor), which stay.
  if (!inForeground(t)) return;
  writeReset(t);
  ::tcsetattr(t.fd, TCSANOW, &t.found);
}

void apply(Kept& t) {
  if (!inForeground(t)) return;
  ::tcsetattr(t.fd, TCSANOW, &t.run);
  t.applied.store(true);
}

void onContinue(int) {
  const int savedErrno = errno;
  for (Kept& t : gTerminals) {
    if (!t.used.load()) continue;
    if (inForeground(t)) {
      // Also after a stop that the run never saw (SIGSTOP), whose shell took the terminal.
      apply(t);
    } else {
      t.applied.store(false);
    }
  }
  errno = savedErrno;
}

void installStopHandler(int signal);

void onStop(int signal) {
  const int savedErrno = errno;
  for (Kept& t : gTerminals) {
    if (t.used.load() && t.jobControlled) putBack(t);
  }
  takeDefaultAction(signal);  // stops here; SIGCONT goes on from here
  installStopHandler(signal);
  // The kernel drops a stop for a process group that no shell controls; the run goes on.
  onContinue(SIGCONT);
  errno = savedErrno;
}

struct sigaction stopAction() {
  struct sigaction action {};
  action.sa_handler = onStop;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (int stop : kStopSignals) sigaddset(&action.sa_mask, stop);
  return action;
}

void installStopHandler(int signal) {
  const struct sigaction action = stopAction();
  ::sigaction(signal, &action, nullptr);
}

void onExit() { restoreTerminals(); }

Kept* keptFor(dev_t device) {
  for (Kept& t : gTerminals) {
    if (t.used.load() && t.device == device) return &t;
  }
  return nullptr;
}

}  // namespace

void prepareTerminalRestore() {
  if (gHandlersInstalled) return;
  gHandlersInstalled = true;
  std::atexit(onExit);
  addFatalSignalCleanup(restoreTerminals);
  // A program started where job control is off ignores the stop signals; it keeps doing so.
  SignalsHeld held;
  const struct sigaction onStopAction = stopAction();
  for (int stop : kStopSignals) setUnlessTaken(stop, onStopAction);
  struct sigaction onContinueAction {};
  onContinueAction.sa_handler = onContinue;
  onContinueAction.sa_flags = SA_RESTART;
  sigemptyset(&onContinueAction.sa_mask);
  setUnlessTaken(SIGCONT, onContinueAction);
}

bool changeTerminal(int fd, TerminalChange change, const char* resetText, LetGo letGo) {
  struct stat st {};
  if (fd < 0 || !::isatty(fd) || ::fstat(fd, &st) != 0) return false;
  prepareTerminalRestore();
  SignalsHeld held;
  Kept* t = keptFor(st.st_rdev);
  if (t == nullptr) {
    termios found{};
    if (::tcgetattr(fd, &found) != 0) return false;
    for (Kept& free : gTerminals) {
      if (!free.used.load()) {
        t = &free;
        break;
      }
    }
    if (t == nullptr) return false;
    t->fd = fd;
    t->device = st.st_rdev;
    t->jobControlled = ::tcgetpgrp(fd) >= 0;
    t->resetFd = -1;
    t->resetText = nullptr;
    t->found = found;
    t->run = found;
    t->applied.store(false);
    t->used.store(true);
  }
  if (letGo == LetGo::kWithoutHangUp) t->found.c_cflag &= ~static_cast<tcflag_t>(HUPCL);
  if (resetText != nullptr && t->resetText == nullptr) {
    t->resetFd = fd;
    t->resetText = resetText;
  }
  change(&t->run);
  apply(*t);
  return true;
}

void retakeTerminals() {
  for (Kept& t : gTerminals) {
    if (!t.used.load() || t.applied.load() || !inForeground(t)) continue;
    SignalsHeld held;
    if (t.used.load() && !t.applied.load()) apply(t);
  }
}

void restoreTerminal(int fd) {
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) return;
  SignalsHeld held;
  if (Kept* t = keptFor(st.st_rdev)) {
    putBack(*t);
    t->used.store(false);
  }
}

void restoreTerminals() {
  for (Kept& t : gTerminals) {
    if (t.used.exchange(false)) putBack(t);
  }
}

}  // namespace korvale
