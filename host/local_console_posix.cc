#include "host/local_console_posix.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace korvale {

namespace {
constexpr size_t kFlushAt = 4096;
}

PosixLocalConsole::PosixLocalConsole(int screenFd, int keyboardFd)
    : screenFd_(screenFd), keyboardFd_(keyboardFd) {}

PosixLocalConsole::~PosixLocalConsole() { flush(); }

void PosixLocalConsole::flush() {
  size_t done = 0;
  while (done < pending_.size()) {
    const ssize_t n = ::write(screenFd_, pending_.data() + done, pending_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  pending_.clear();
}

void PosixLocalConsole::write(std::string_view text) {
  pending_.append(text);
  if (pending_.size() >= kFlushAt) flush();
}

void PosixLocalConsole::clear() {}

void PosixLocalConsole::setAttribute(uint8_t) {}

bool PosixLocalConsole::keyWaiting() {
  flush();
  pollfd p{keyboardFd_, POLLIN, 0};
  return ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN) != 0;
}

int PosixLocalConsole::readKey() {
  flush();
  unsigned char c;
  ssize_t n;
  do {
    n = ::read(keyboardFd_, &c, 1);
  } while (n < 0 && errno == EINTR);
  return n == 1 ? c : -1;
}

void PosixLocalConsole::pause(unsigned seconds) {
  flush();
  ::sleep(seconds);
}

}  // namespace korvale
