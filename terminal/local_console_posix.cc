#include "terminal/local_console_posix.h"

#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <string>

#include "terminal/terminal_restore.h"

namespace korvale {

namespace {

constexpr char kResetAttributes[] = "\x1b[0m";
constexpr uint8_t kCtrlBackslash = 0x1c;

// PC colours are blue, green, red from bit 0; ANSI's are red, green, blue.
int ansiColour(int pc) { return ((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2); }

// The descriptor of the local screen when the caller is on standard input and output:
// standard error, or -1 (silent) when standard error is the very terminal, socket or pipe
// of standard output (or is closed).
int screenBesideStdioLine() {
  struct stat out {
  }, err{};
  if (::fstat(STDERR_FILENO, &err) != 0) return -1;
  if (::fstat(STDOUT_FILENO, &out) != 0) return STDERR_FILENO;
  const bool same = out.st_dev == err.st_dev && out.st_ino == err.st_ino;
  const bool sameDevice =
      S_ISCHR(out.st_mode) && S_ISCHR(err.st_mode) && out.st_rdev == err.st_rdev;
  return same || sameDevice ? -1 : STDERR_FILENO;
}

}  // namespace

std::string sgrForAttribute(uint8_t attribute) {
  std::string s = "\x1b[0";
  if ((attribute & 0x80) != 0) s += ";5";
  if ((attribute & 0x08) != 0) s += ";1";
  s += ";3";
  s += static_cast<char>('0' + ansiColour(attribute & 0x07));
  s += ";4";
  s += static_cast<char>('0' + ansiColour((attribute >> 4) & 0x07));
  s += "m";
  return s;
}

PosixLocalConsole::PosixLocalConsole(std::optional<int> screenFd, int keyboardFd)
    : keyboardFd_(keyboardFd) {
  // Before the screen's writer sets up its own end-of-program work, so that at exit() and on
  // a fatal signal the screen's last text goes out before the terminal is put back.
  prepareTerminalRestore();
  if (screenFd) screen_.place(*screenFd);
  keyboardIsTerminal_ = keyboardFd_ >= 0 && ::isatty(keyboardFd_) != 0;
  keyboardUtf8_ = keyboardIsTerminal_ && localeIsUtf8();
}

PosixLocalConsole::~PosixLocalConsole() {
  screen_.flush();
  if (keyboardIsTerminal_) restoreTerminal(keyboardFd_);
  if (screen_.isTerminal()) restoreTerminal(screen_.fd());
}

void PosixLocalConsole::takeScreen() {
  screen_.flush();  // what was gathered so far goes out as the terminal was
  if (!screen_.isTerminal()) return;
  changeTerminal(
      screen_.fd(), [](termios* t) { t->c_oflag &= ~static_cast<tcflag_t>(OPOST); },
      kResetAttributes);
}

void PosixLocalConsole::takeKeyboard(bool ctrlBackslashLeaves) {
  if (!keyboardIsTerminal_) return;
  leaveOnCtrlBackslash_ = ctrlBackslashLeaves;
  changeTerminal(keyboardFd_, [](termios* t) {
    t->c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
    t->c_iflag &=
        ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    // Ctrl-C and Ctrl-\ are keys; Ctrl-Z still stops the run, as in any full-screen program.
    t->c_cc[VINTR] = _POSIX_VDISABLE;
    t->c_cc[VQUIT] = _POSIX_VDISABLE;
    t->c_cc[VMIN] = 1;
    t->c_cc[VTIME] = 0;
  });
}

bool PosixLocalConsole::keyboardInBackground() const {
  if (!keyboardIsTerminal_) return false;
  const pid_t foreground = ::tcgetpgrp(keyboardFd_);
  return foreground >= 0 && foreground != ::getpgrp();
}

void PosixLocalConsole::placeScreen(CallerLine caller) {
  if (screen_.placed()) return;
  screen_.setMirror(caller != CallerLine::kNone);
  screen_.place(caller == CallerLine::kStandardStreams ? screenBesideStdioLine() : STDOUT_FILENO);
}

void PosixLocalConsole::write(std::string_view text) { screen_.write(text); }

void PosixLocalConsole::clear() { screen_.writeForTerminal("\x1b[H\x1b[2J"); }

void PosixLocalConsole::setAttribute(uint8_t attribute) {
  screen_.writeForTerminal(sgrForAttribute(attribute));
}

bool PosixLocalConsole::readKeyboard(int timeoutMs) {
  if (keyboardFd_ < 0 || keyboardEnded_ || left_) return false;
  // A run continued in the background and brought back with fg learns it here.
  if (keyboardIsTerminal_) retakeTerminals();
  pollfd p{keyboardFd_, POLLIN, 0};
  int ready;
  do {
    ready = ::poll(&p, 1, timeoutMs);
  } while (ready < 0 && errno == EINTR && timeoutMs < 0);
  if (ready < 0 && errno != EINTR) keyboardEnded_ = true;
  if (ready <= 0) return false;
  // A look for keys must not stop a door that runs in the background (SIGTTIN); a wait for
  // one stops it as it stops any program, until it is brought to the foreground.
  if (timeoutMs >= 0 && keyboardInBackground()) return false;
  uint8_t bytes[256];
  ssize_t n;
  do {
    n = ::read(keyboardFd_, bytes, sizeof bytes);
  } while (n < 0 && errno == EINTR);
  if (n < 0 && errno == EAGAIN) return false;
  if (n <= 0) {
    // End of input, or a keyboard that is gone (a hung-up terminal reads EIO).
    keyboardEnded_ = true;
    decoder_.finish();
    return true;
  }
  for (ssize_t i = 0; i < n && !left_; ++i) {
    if (leaveOnCtrlBackslash_ && bytes[i] == kCtrlBackslash) {
      left_ = true;
    } else if (!keyboardUtf8_) {
      decoder_.push(bytes[i]);
    } else if (const int byte = utf8Keys_.push(bytes[i]); byte >= 0) {
      decoder_.push(static_cast<uint8_t>(byte));
    }
  }
  return true;
}

void PosixLocalConsole::settleTerminalSequence() {
  while (keyboardIsTerminal_ && decoder_.midSequence() && !decoder_.hasKey()) {
    if (!readKeyboard(kEscapeWaitMs)) decoder_.finish();
  }
}

bool PosixLocalConsole::keyWaiting() {
  while (!decoder_.hasKey() && readKeyboard(0)) {
  }
  settleTerminalSequence();
  return decoder_.hasKey();
}

int PosixLocalConsole::readKey() {
  screen_.flush();
  for (;;) {
    if (decoder_.hasKey()) return decoder_.takeKey();
    if (left_) return kLeaveKey;
    if (keyboardEnded_ || keyboardFd_ < 0) return -1;
    if (keyboardIsTerminal_ && decoder_.midSequence()) {
      settleTerminalSequence();
    } else {
      readKeyboard(-1);
    }
  }
}

void PosixLocalConsole::pause(unsigned seconds) {
  screen_.flush();
  timespec left{static_cast<time_t>(seconds), 0};
  while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

}  // namespace korvale
