/*
 * Runs the local console on POSIX descriptors. The constructor saves each terminal's settings,
 * puts the keyboard in raw mode and stops output processing on the screen, and the destructor
 * restores both. Key bytes go through decoder_, and a half-read escape sequence is either
 * completed or given up after a short wait. Attributes become ANSI SGR sequences, which are sent
 * only to a real terminal.
 */
#include "host/local_console_posix.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <string>

#include "host/terminal_restore.h"

namespace korvale {

namespace {

constexpr char kResetAttributes[] = "\x1b[0m";

// PC colours are blue, green, red from bit 0; ANSI's are red, green, blue.
int ansiColour(int pc) { return ((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2); }

}  // namespace

// Example: 0x1E is bright, with PC foreground 6 and background 1. ansiColour maps these to 3 and
// 4, which gives "\x1b[0;1;33;44m".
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

PosixLocalConsole::PosixLocalConsole(int screenFd, int keyboardFd)
    : screenFd_(screenFd), keyboardFd_(keyboardFd) {
  screenIsTerminal_ = screenFd_ >= 0 && ::isatty(screenFd_) != 0;
  keyboardIsTerminal_ = keyboardFd_ >= 0 && ::isatty(keyboardFd_) != 0;
  // Settings change only when they were saved first, so they can always be put back. Clearing
  // OPOST stops the terminal from adding a CR, so LF moves down without changing the column.
  if (screenIsTerminal_ && rememberTerminal(screenFd_, kResetAttributes)) {
    termios t{};
    if (::tcgetattr(screenFd_, &t) == 0) {
      t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
      ::tcsetattr(screenFd_, TCSANOW, &t);
    }
  }
  if (keyboardIsTerminal_ && rememberTerminal(keyboardFd_)) {
    termios t{};
    if (::tcgetattr(keyboardFd_, &t) == 0) {
      // Raw input: no echo, no line buffering, no signals from keys such as Ctrl-C, and no
      // CR-to-LF mapping, so Enter arrives as 13.
      t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
      t.c_iflag &=
          ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
      // A read returns as soon as one byte is there, with no timer.
      t.c_cc[VMIN] = 1;
      t.c_cc[VTIME] = 0;
      ::tcsetattr(keyboardFd_, TCSANOW, &t);
    }
  }
}

PosixLocalConsole::~PosixLocalConsole() {
  if (keyboardIsTerminal_) restoreTerminal(keyboardFd_);
  if (screenIsTerminal_) restoreTerminal(screenFd_);
}

void PosixLocalConsole::writeScreen(std::string_view bytes) {
  if (screenFd_ < 0) return;
  while (!bytes.empty()) {
    const ssize_t n = ::write(screenFd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    // A non-blocking screen gets up to one second to become writable before the rest of the text
    // is dropped.
    if (n < 0 && errno == EAGAIN) {
      pollfd p{screenFd_, POLLOUT, 0};
      if (::poll(&p, 1, 1000) <= 0) return;
      continue;
    }
    if (n <= 0) return;  // a screen that is gone shows nothing more
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

void PosixLocalConsole::write(std::string_view text) { writeScreen(text); }

void PosixLocalConsole::clear() {
  if (screenIsTerminal_) writeScreen("\x1b[H\x1b[2J");
}

void PosixLocalConsole::setAttribute(uint8_t attribute) {
  if (screenIsTerminal_) writeScreen(sgrForAttribute(attribute));
}

// A negative timeout waits until input arrives and retries interrupted polls. With a timeout, an
// interrupted poll simply returns false. The function returns true when bytes were decoded or
// input ended, which tells the caller's loop to look again.
bool PosixLocalConsole::readKeyboard(int timeoutMs) {
  if (keyboardFd_ < 0 || keyboardEnded_) return false;
  pollfd p{keyboardFd_, POLLIN, 0};
  int ready;
  do {
    ready = ::poll(&p, 1, timeoutMs);
  } while (ready < 0 && errno == EINTR && timeoutMs < 0);
  if (ready < 0 && errno != EINTR) keyboardEnded_ = true;
  if (ready <= 0) return false;
  uint8_t bytes[256];
  ssize_t n;
  do {
    n = ::read(keyboardFd_, bytes, sizeof bytes);
  } while (n < 0 && errno == EINTR);
  if (n < 0 && errno == EAGAIN) return false;
  if (n <= 0) {
    // End of input, or a keyboard that is gone (a hung-up terminal reads EIO).
    keyboardEnded_ = true;
    // finish() turns any partial sequence into keys, so nothing read is lost at the end.
    decoder_.finish();
    return true;
  }
  for (ssize_t i = 0; i < n; ++i) decoder_.push(bytes[i]);
  return true;
}

void PosixLocalConsole::settleTerminalSequence() {
  // An escape prefix with no further bytes within kEscapeWaitMs is finished as it stands, so a
  // lone Esc press still yields a key.
  while (keyboardIsTerminal_ && decoder_.midSequence() && !decoder_.hasKey()) {
    if (!readKeyboard(kEscapeWaitMs)) decoder_.finish();
  }
}

bool PosixLocalConsole::keyWaiting() {
  // Reads whatever is already there, with no waiting, until a key has been decoded or the input is
  // drained.
  while (!decoder_.hasKey() && readKeyboard(0)) {
  }
  settleTerminalSequence();
  return decoder_.hasKey();
}

int PosixLocalConsole::readKey() {
  for (;;) {
    if (decoder_.hasKey()) return decoder_.takeKey();
    // After the end of input, keys already decoded are still returned first.
    if (keyboardEnded_ || keyboardFd_ < 0) return -1;
    if (keyboardIsTerminal_ && decoder_.midSequence()) {
      settleTerminalSequence();
    } else {
      readKeyboard(-1);
    }
  }
}

void PosixLocalConsole::pause(unsigned seconds) {
  timespec left{static_cast<time_t>(seconds), 0};
  // The remaining time is carried across interruptions, so signals do not shorten the pause.
  while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

}  // namespace korvale
