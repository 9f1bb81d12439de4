/*
 * Keeps a fixed table of terminals whose settings were saved, so that they can be put back on
 * demand, at a normal exit or before a fatal signal ends the program. A device is remembered once,
 * by st_rdev.
 */
#include "host/terminal_restore.h"

#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "host/fatal_signals.h"

namespace korvale {

namespace {

struct Remembered {
  std::atomic<bool> used{false};
  int fd = -1;
  dev_t device = 0;
  int resetFd = -1;
  const char* resetText = nullptr;
  termios settings{};
};

// The program-wide table that a signal handler must reach: nothing else can hold it.
Remembered gTerminals[kMaxTerminals];
// Handlers are installed once, when the first terminal is remembered.
bool gHandlersInstalled = false;

void writeAll(int fd, const char* text) {
  size_t left = std::strlen(text);
  while (left > 0) {
    const ssize_t n = ::write(fd, text, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text += n;
    left -= static_cast<size_t>(n);
  }
}

void putBack(Remembered& t) {
  // The reset text goes out before the saved settings are restored.
  if (t.resetText != nullptr) writeAll(t.resetFd, t.resetText);
  ::tcsetattr(t.fd, TCSANOW, &t.settings);
}

void onExit() { restoreTerminals(); }

void installHandlers() {
  if (gHandlersInstalled) return;
  gHandlersInstalled = true;
  std::atexit(onExit);
  addFatalSignalCleanup(restoreTerminals);
}

}  // namespace

bool rememberTerminal(int fd, const char* resetText) {
  struct stat st {};
  termios settings{};
  if (fd < 0 || !::isatty(fd) || ::fstat(fd, &st) != 0 || ::tcgetattr(fd, &settings) != 0)
    return false;
  for (Remembered& t : gTerminals) {
    // A second descriptor on a device already remembered shares that entry and supplies a reset
    // text only if the entry has none.
    if (t.used.load() && t.device == st.st_rdev) {
      if (t.resetText == nullptr) {
        t.resetFd = fd;
        t.resetText = resetText;
      }
      return true;
    }
  }
  installHandlers();
  for (Remembered& t : gTerminals) {
    if (t.used.load()) continue;
    t.fd = fd;
    t.device = st.st_rdev;
    t.resetFd = fd;
    t.resetText = resetText;
    t.settings = settings;
    // used is set last, so a signal handler that sees it finds the entry complete.
    t.used.store(true);
    return true;
  }
  return false;
}

void restoreTerminal(int fd) {
  for (Remembered& t : gTerminals) {
    if (t.used.load() && t.fd == fd) {
      t.used.store(false);
      putBack(t);
    }
  }
}

void restoreTerminals() {
  for (Remembered& t : gTerminals) {
    // exchange clears used as it reads it, so an entry is put back at most once even when both the
    // exit and signal paths run.
    if (t.used.exchange(false)) putBack(t);
  }
}

}  // namespace korvale
