#include "terminal/screen_writer.h"

#include <limits.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "process/fatal_signals.h"
#include "terminal/code_page_437.h"

namespace korvale {

namespace {

// The writer that a signal handler must reach: the program's one local screen.
std::atomic<ScreenWriter*> gPlacedWriter{nullptr};

// After poll reports room, a pipe takes PIPE_BUF bytes without blocking.
constexpr size_t kPiece = PIPE_BUF;

// Writes pieces as long as the screen has room for them now; the count written, or -1
// when the screen is gone. Async-signal-safe.
ssize_t writeWhatFits(int fd, const char* bytes, size_t size) {
  size_t done = 0;
  while (done < size) {
    pollfd p{fd, POLLOUT, 0};
    const int ready = ::poll(&p, 1, 0);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || (p.revents & POLLOUT) == 0) break;
    const ssize_t n = ::write(fd, bytes + done, std::min(size - done, kPiece));
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return -1;
    done += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

void flushAtExit() {
  if (ScreenWriter* w = gPlacedWriter.load()) w->flush();
}

}  // namespace

ScreenWriter::~ScreenWriter() {
  flush();
  ScreenWriter* self = this;
  gPlacedWriter.compare_exchange_strong(self, nullptr);
}

void ScreenWriter::place(int fd) {
  if (placed_) return;
  placed_ = true;
  fd_ = fd;
  terminal_ = fd >= 0 && ::isatty(fd) != 0;
  utf8_ = terminal_ && localeIsUtf8();
  gPlacedWriter.store(this);
  // Once per program, after a terminal screen was remembered: at exit() and on a fatal
  // signal the text goes out before the terminal is put back.
  static const bool registered =
      std::atexit(flushAtExit) == 0 && addFatalSignalCleanup(flushOnSignal);
  static_cast<void>(registered);
  std::vector<std::pair<bool, std::string>> held;
  held.swap(held_);
  for (const auto& [forTerminal, bytes] : held) {
    if (forTerminal) {
      writeForTerminal(bytes);
    } else {
      write(bytes);
    }
  }
}

void ScreenWriter::write(std::string_view text) {
  if (!placed_) {
    if (held_.empty() || held_.back().first) held_.emplace_back(false, std::string());
    held_.back().second += text;
    return;
  }
  if (fd_ < 0) return;
  if (!utf8_) {
    append(text.data(), text.size());
  } else {
    for (const char c : text) {
      char utf8[kMaxUtf8Bytes];
      append(utf8, cp437ToUtf8(static_cast<uint8_t>(c), utf8));
    }
  }
  // A terminal shows each line as it ends, as a line-buffered stream would.
  if (terminal_ && text.find('\n') != std::string_view::npos) handOver();
}

void ScreenWriter::writeForTerminal(std::string_view sequence) {
  if (!placed_) {
    held_.emplace_back(true, std::string(sequence));
    return;
  }
  if (terminal_) append(sequence.data(), sequence.size());
}

void ScreenWriter::refresh() {
  if (terminal_) handOver();
}

void ScreenWriter::flush() {
  if (!placed_) place(STDOUT_FILENO);
  handOver();
}

void ScreenWriter::append(const char* bytes, size_t size) {
  while (size > 0) {
    size_t end = end_.load(std::memory_order_relaxed);
    if (end == kCapacity) {
      handOver();
      end = 0;
    }
    // A character's bytes stay together, so a piece never ends inside one.
    if (size <= kMaxUtf8Bytes && kCapacity - end < size) {
      handOver();
      end = 0;
    }
    const size_t n = std::min(size, kCapacity - end);
    std::memcpy(pending_ + end, bytes, n);
    end_.store(end + n, std::memory_order_release);
    bytes += n;
    size -= n;
  }
}

bool ScreenWriter::waitForRoom(int timeoutMs) const {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    int left = -1;
    if (timeoutMs >= 0) {
      left = static_cast<int>(std::max<int64_t>(
          0, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now())
                 .count()));
    }
    pollfd p{fd_, POLLOUT, 0};
    const int ready = ::poll(&p, 1, left);
    if (ready < 0 && errno == EINTR) continue;
    return ready > 0;  // an error or a hang-up shows at the write
  }
}

void ScreenWriter::handOver() {
  size_t begin = begin_.load(std::memory_order_relaxed);
  const size_t end = end_.load(std::memory_order_relaxed);
  while (fd_ >= 0 && !failed_ && begin < end) {
    if (dropping_) {
      failed_ = writeWhatFits(fd_, pending_ + begin, end - begin) < 0;
      break;  // what did not fit is dropped
    }
    ssize_t n;
    if (mirror_) {
      if (!waitForRoom(kStallMs)) {
        dropping_ = true;
        continue;
      }
      n = ::write(fd_, pending_ + begin, std::min(end - begin, kPiece));
    } else {
      n = ::write(fd_, pending_ + begin, end - begin);
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      // Someone else made the shared descriptor non-blocking: wait as a blocking write would.
      if (!waitForRoom(mirror_ ? kStallMs : -1) && mirror_) dropping_ = true;
      continue;
    }
    if (n <= 0) {
      failed_ = true;  // a screen that is gone shows nothing more
      break;
    }
    begin += static_cast<size_t>(n);
    begin_.store(begin, std::memory_order_relaxed);
  }
  end_.store(0, std::memory_order_relaxed);
  begin_.store(0, std::memory_order_relaxed);
}

void ScreenWriter::flushOnSignal() {
  ScreenWriter* w = gPlacedWriter.load();
  if (w == nullptr || w->fd_ < 0 || w->failed_) return;
  const size_t begin = w->begin_.load(std::memory_order_relaxed);
  const size_t end = w->end_.load(std::memory_order_acquire);
  if (begin < end) writeWhatFits(w->fd_, w->pending_ + begin, end - begin);
  w->begin_.store(end, std::memory_order_relaxed);
}

}  // namespace korvale
