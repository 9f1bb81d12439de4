/*
 * Carries a caller's bytes between the emulated FOSSIL driver and a POSIX descriptor. open sorts
 * the line once into socket, terminal, serial (a terminal whose TIOCMGET works) and telnet, and
 * every other call branches on those flags. read and write never wait: a device the line opened is
 * O_NONBLOCK, a socket gets MSG_DONTWAIT, and any other descriptor is polled with a zero time-out
 * first. A failure that means the caller is gone sets hungUp_, after which read and write return 0
 * and carrier returns false. A pipe or file that ends sets inputEnded_ instead.
 */
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "fossil/host_line.h"
#include "terminal/terminal_restore.h"

namespace korvale {

namespace {

// A write to a line that is not our own non-blocking descriptor is cut to what a line that
// reports itself writable takes without blocking.
constexpr size_t kBlockingWriteChunk = 256;

// Set by SIGHUP while a stdio line is open: the caller's terminal has hung up. A signal
// handler has nowhere else to leave it.
volatile sig_atomic_t gHangUpSignalled = 0;

void onHangUpSignal(int) { gHangUpSignalled = 1; }

struct RateCode {
  uint8_t code;  // bits 7-5 of the line control byte
  speed_t speed;
};
// Indexed by the three-bit rate code, so codes 0 to 7 all have a speed; for example, control 0xE3
// has code 7, which is 9600.
constexpr RateCode kRates[] = {{0, B19200}, {1, B38400}, {2, B300},  {3, B600},
                               {4, B1200},  {5, B2400},  {6, B4800}, {7, B9600}};

bool isSocket(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode);
}

// F_GETFL fails on a descriptor that is not open, so an inherited number that names nothing is
// refused.
bool isOpen(int fd) { return fd >= 0 && ::fcntl(fd, F_GETFL) >= 0; }

// A file or a directory handed over as a line would be read as keys and written over.
bool couldBeALine(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

// Returns 0 both on time-out and when poll fails (EINTR included), so callers treat an interrupted
// poll as nothing ready.
short pollOnce(int fd, short events, int timeoutMs) {
  pollfd p{fd, events, 0};
  const int ready = ::poll(&p, 1, timeoutMs);
  return ready > 0 ? p.revents : 0;
}

}  // namespace

std::unique_ptr<HostLine> HostLine::open(const LineName& name) {
  std::unique_ptr<HostLine> line(new HostLine);
  line->kind_ = name.kind;
  switch (name.kind) {
    case LineName::Kind::kDevice: {
      int fd;
      do {
        // O_NOCTTY keeps the device from becoming the controlling terminal. O_NONBLOCK lets the
        // open of a serial port return without carrier and keeps later reads and writes from
        // blocking.
        fd = ::open(name.path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
      } while (fd < 0 && errno == EINTR);
      if (fd < 0) return nullptr;
      struct stat st {};
      // Only a character device is taken, so a path to a regular file or a directory is closed and
      // refused.
      if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) {
        ::close(fd);
        return nullptr;
      }
      line->inFd_ = line->outFd_ = fd;
      line->owned_ = true;
      line->nonBlocking_ = true;
      break;
    }
    case LineName::Kind::kFd:
    case LineName::Kind::kTelnet:
      // An inherited descriptor leaves owned_ and nonBlocking_ false, so read and write poll it
      // first and the destructor leaves it open.
      if (!isOpen(name.fd) || !couldBeALine(name.fd)) return nullptr;
      line->inFd_ = line->outFd_ = name.fd;
      break;
    case LineName::Kind::kStdio:
      if (!isOpen(STDIN_FILENO) || !isOpen(STDOUT_FILENO)) return nullptr;
      line->inFd_ = STDIN_FILENO;
      line->outFd_ = STDOUT_FILENO;
      break;
  }
  if (name.kind == LineName::Kind::kTelnet) line->telnet_.emplace();

  // A caller who hangs up must not end the door with SIGPIPE; the failed write says it.
  ::signal(SIGPIPE, SIG_IGN);
  line->inSocket_ = isSocket(line->inFd_);
  line->outSocket_ = isSocket(line->outFd_);
  const bool inTerminal = ::isatty(line->inFd_) != 0;
  const bool outTerminal = ::isatty(line->outFd_) != 0;
  line->inStream_ = line->inSocket_ || inTerminal;
  line->outStream_ = line->outSocket_ || outTerminal;
  line->terminal_ = inTerminal;
  int modemLines = 0;
  // Only a terminal whose TIOCMGET succeeds counts as serial; carrier then reads DCD, and setDtr
  // and CRTSCTS apply to it.
  line->serial_ = inTerminal && ::ioctl(line->inFd_, TIOCMGET, &modemLines) == 0;
  if (inTerminal) line->makeRaw(line->inFd_);
  // When input and output are one descriptor, the single change above covers both.
  if (outTerminal && line->outFd_ != line->inFd_) line->makeRaw(line->outFd_);

  if (name.kind == LineName::Kind::kStdio) {
    // Cleared on each stdio open, so a SIGHUP from before this line does not count against it.
    gHangUpSignalled = 0;
    struct sigaction action {};
    action.sa_handler = onHangUpSignal;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGHUP, &action, nullptr);
  }
  return line;
}

HostLine::~HostLine() {
  if (!owned_) return;  // an inherited line is the board's; its settings go back at exit
  // Letting go of the line must not hang up the caller, as DOS drivers leave DTR alone; a
  // signal that ends the program lets it go the same way.
  if (terminal_) restoreTerminal(inFd_);
  ::close(inFd_);
}

void HostLine::makeRaw(int fd) {
  static constexpr TerminalChange kRaw = [](termios* t) {
    ::cfmakeraw(t);
    t->c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB);
    t->c_cflag |= CS8 | CREAD;
    t->c_cc[VMIN] = 1;
    t->c_cc[VTIME] = 0;
  };
  static constexpr TerminalChange kRawOwned = [](termios* t) {
    kRaw(t);
    // For a device the line opened, CLOCAL ignores the modem status lines so that reads do not
    // depend on DCD. Clearing HUPCL keeps the close from lowering DTR, which would hang up the
    // caller.
    t->c_cflag = (t->c_cflag | CLOCAL) & ~static_cast<tcflag_t>(HUPCL);
  };
  if (owned_) {
    changeTerminal(fd, kRawOwned, nullptr, LetGo::kWithoutHangUp);
  } else {
    changeTerminal(fd, kRaw);
  }
}

// On a terminal or socket the end of input means the caller is gone; on a pipe or file only the
// input has run out.
void HostLine::noteReadEnd(bool) {
  if (inStream_) {
    hungUp_ = true;
  } else {
    inputEnded_ = true;  // a pipe or file has simply ended
  }
}

size_t HostLine::read(uint8_t* buffer, size_t size) {
  if (hungUp_ || inputEnded_ || size == 0) return 0;
  // A descriptor that may block is polled first. POLLHUP, POLLERR and POLLNVAL also let the read
  // through, so its 0 or its error records the hang-up.
  if (!nonBlocking_ && !inSocket_ &&
      (pollOnce(inFd_, POLLIN, 0) & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) == 0) {
    return 0;
  }
  ssize_t n;
  do {
    n = inSocket_ ? ::recv(inFd_, buffer, size, MSG_DONTWAIT) : ::read(inFd_, buffer, size);
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    // EAGAIN only means nothing has arrived; any other error ends the input.
    if (errno != EAGAIN && errno != EWOULDBLOCK) noteReadEnd(true);
    return 0;
  }
  if (n == 0) {
    noteReadEnd(false);
    return 0;
  }
  // The telnet filter works in place, so the count can be smaller than n, or 0 when only commands
  // arrived.
  return telnet_ ? telnet_->filter(buffer, static_cast<size_t>(n)) : static_cast<size_t>(n);
}

size_t HostLine::write(const uint8_t* bytes, size_t size) {
  if (hungUp_ || size == 0) return 0;
  if (!nonBlocking_ && !outSocket_) {
    const short revents = pollOnce(outFd_, POLLOUT, 0);
    if ((revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
      hungUp_ = true;
      return 0;
    }
    if ((revents & POLLOUT) == 0) return 0;
    // A write that may block is cut to kBlockingWriteChunk, so a 1000-byte request sends at most
    // 256 now and the caller offers the rest later.
    size = std::min(size, kBlockingWriteChunk);
  }
  ssize_t n;
  do {
    // MSG_NOSIGNAL keeps a reset socket from raising SIGPIPE on this send.
    n = outSocket_ ? ::send(outFd_, bytes, size, MSG_DONTWAIT | MSG_NOSIGNAL)
                   : ::write(outFd_, bytes, size);
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    if (errno != EAGAIN && errno != EWOULDBLOCK) hungUp_ = true;  // EPIPE, EIO, a reset
    return 0;
  }
  return static_cast<size_t>(n);
}

void HostLine::encode(uint8_t byte, std::string* wire) const {
  if (telnet_) {
    appendTelnetEscaped(byte, wire);
  } else {
    wire->push_back(static_cast<char>(byte));
  }
}

void HostLine::wait(bool forOutput, int timeoutMs) {
  // A hung-up line, or an ended input when waiting for input, returns at once instead of sleeping
  // the whole time-out.
  if (hungUp_ || (!forOutput && inputEnded_)) return;
  pollOnce(forOutput ? outFd_ : inFd_, forOutput ? POLLOUT : POLLIN, timeoutMs);
}

void HostLine::checkHangUp(int fd) {
  // With events 0, poll still reports POLLHUP, POLLERR and POLLNVAL. POLLRDHUP is asked only of an
  // input socket, whose peer may have shut its sending side.
  const short events = fd == inFd_ && inSocket_ ? POLLRDHUP : 0;
  const short revents = pollOnce(fd, events, 0);
  if ((revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) hungUp_ = true;
  if ((revents & POLLRDHUP) != 0) {
    int waiting = 0;
    // The caller's side has closed; once what it sent is read, the line is gone.
    if (::ioctl(fd, FIONREAD, &waiting) == 0 && waiting == 0) hungUp_ = true;
  }
}

bool HostLine::carrier() {
  if (hungUp_) return false;
  // The flag set by the SIGHUP handler is read here, outside the handler.
  if (kind_ == LineName::Kind::kStdio && gHangUpSignalled != 0) {
    hungUp_ = true;
    return false;
  }
  if (serial_) {
    int modemLines = 0;
    // On a serial line DCD is the answer and the poll checks are skipped; if TIOCMGET fails, the
    // poll checks decide instead.
    if (::ioctl(inFd_, TIOCMGET, &modemLines) == 0) return (modemLines & TIOCM_CAR) != 0;
  }
  if (inStream_) checkHangUp(inFd_);
  // Output is checked when it is a separate descriptor, or when the input is a pipe or file whose
  // state says nothing of the caller.
  if (outFd_ != inFd_ || !inStream_) checkHangUp(outFd_);
  return !hungUp_;
}

void HostLine::setLineControl(uint8_t control) {
  if (!terminal_) return;
  termios t{};
  if (::tcgetattr(inFd_, &t) != 0) return;
  for (const RateCode& r : kRates) {
    // control >> 5 is 0 to 7, so exactly one entry matches; for example, 0x23 sets 38400.
    if (r.code == control >> 5) ::cfsetspeed(&t, r.speed);
  }
  static constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | CSTOPB | PARENB | PARODD);
  // Bits 1-0 select CS5 through CS8, so 0 gives 5 data bits and 3 gives 8.
  t.c_cflag |= kSizes[control & 0x03];
  if ((control & 0x04) != 0) t.c_cflag |= CSTOPB;
  // Parity code 1 is odd and 3 is even; 0 and 2 leave parity off.
  switch ((control >> 3) & 0x03) {
    case 1:
      t.c_cflag |= PARENB | PARODD;
      break;
    case 3:
      t.c_cflag |= PARENB;
      break;
    default:
      break;
  }
  ::tcsetattr(inFd_, TCSADRAIN, &t);
}

uint8_t HostLine::lineControl() const {
  termios t{};
  if (!terminal_ || ::tcgetattr(inFd_, &t) != 0) return 0x23;
  uint8_t control = 0x23;
  const speed_t speed = ::cfgetospeed(&t);
  // A matched speed replaces the 38400 default; for example, B9600 gives 0xE3. The low bits set
  // here are masked off next and rebuilt from the format.
  for (const RateCode& r : kRates) {
    if (r.speed == speed) control = static_cast<uint8_t>(r.code << 5) | 0x03;
  }
  control &= 0xE0;
  switch (t.c_cflag & CSIZE) {
    case CS5:
      break;
    case CS6:
      control |= 0x01;
      break;
    case CS7:
      control |= 0x02;
      break;
    default:
      control |= 0x03;
      break;
  }
  if ((t.c_cflag & CSTOPB) != 0) control |= 0x04;
  // Odd parity gives bits 4-3 of 01 (0x08) and even gives 11 (0x18), the codes that setLineControl
  // reads back.
  if ((t.c_cflag & PARENB) != 0) control |= (t.c_cflag & PARODD) != 0 ? 0x08 : 0x18;
  return control;
}

void HostLine::setDtr(bool raise) {
  if (!serial_) return;
  int bits = TIOCM_DTR;
  ::ioctl(inFd_, raise ? TIOCMBIS : TIOCMBIC, &bits);
}

void HostLine::setFlowControl(uint8_t mask) {
  if (!terminal_) return;
  termios t{};
  if (::tcgetattr(inFd_, &t) != 0) return;
  t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF);
  t.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
  if ((mask & 0x01) != 0) t.c_iflag |= IXON;
  if ((mask & 0x08) != 0) t.c_iflag |= IXOFF;
  // RTS/CTS is set only on a serial line, while IXON follows bit 0 and IXOFF follows bit 3 on any
  // terminal.
  if ((mask & 0x02) != 0 && serial_) t.c_cflag |= CRTSCTS;
  ::tcsetattr(inFd_, TCSANOW, &t);
}

void HostLine::purgeInput() {
  if (terminal_) {
    ::tcflush(inFd_, TCIFLUSH);
    return;
  }
  uint8_t discard[512];
  // Other lines are drained with read until it returns 0, which also happens on hang-up or at the
  // end of input.
  while (read(discard, sizeof discard) > 0) {
  }
}

void HostLine::purgeOutput() {
  // Only a terminal has an output queue that tcflush can empty.
  if (::isatty(outFd_)) ::tcflush(outFd_, TCOFLUSH);
}

}  // namespace korvale
