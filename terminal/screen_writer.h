#ifndef KORVALE_TERMINAL_SCREEN_WRITER_H_
#define KORVALE_TERMINAL_SCREEN_WRITER_H_

#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace korvale {

// The one writer of a program's local screen. Text is gathered and handed to the screen's
// descriptor in few writes: when the program waits or ends (flush), at each refresh and
// line end when the screen is a terminal that someone watches, and whenever a buffer's worth
// has gathered. On a signal that ends the program, what is gathered is handed over as far
// as the screen takes it at once.
//
// A writer made without a descriptor holds what is written until place() names the screen;
// a flush before that places it on standard output.
//
// A terminal in a UTF-8 locale gets bytes 80h-FFh as the UTF-8 of their code page 437
// characters; every other screen gets the bytes as they are.
//
// While it mirrors a remote caller's screen (setMirror), the writer never holds the program
// up for long: once the screen has taken nothing for kStallMs, what it cannot take at once
// is dropped from then on. Otherwise it waits for the screen as any program's output does.
// It waits with poll and never changes the descriptor's flags, which it shares with others.
class ScreenWriter {
 public:
  static constexpr size_t kCapacity = 4096;
  static constexpr int kStallMs = 10000;

  ScreenWriter() = default;
  explicit ScreenWriter(int fd) { place(fd); }
  ~ScreenWriter();
  ScreenWriter(const ScreenWriter&) = delete;
  ScreenWriter& operator=(const ScreenWriter&) = delete;

  // Names the screen's descriptor (-1: silent) and hands it what was held. Once only.
  void place(int fd);
  bool placed() const { return placed_; }
  int fd() const { return fd_; }
  bool isTerminal() const { return terminal_; }
  // True once a write to the screen has failed (a closed pipe, a full disk): text was lost.
  bool failed() const { return failed_; }

  void setMirror(bool mirror) { mirror_ = mirror; }

  // Text for the screen, in the board's character set.
  void write(std::string_view text);
  // Control sequences that only a terminal shows (colours, a clear); nothing elsewhere.
  void writeForTerminal(std::string_view sequence);
  // Shows what is gathered when someone watches the screen (a terminal).
  void refresh();
  // Hands over everything gathered.
  void flush();

  // Hands over what the placed writer of the program has gathered, as far as its screen
  // takes it at once. Async-signal-safe; for the signals that end the program.
  static void flushOnSignal();

 private:
  void append(const char* bytes, size_t size);
  // Writes pending_ out, waiting as the mode allows; empty afterwards.
  void handOver();
  // Waits for room on the screen up to timeoutMs; false when none came.
  bool waitForRoom(int timeoutMs) const;

  bool placed_ = false;
  int fd_ = -1;
  bool terminal_ = false;
  bool utf8_ = false;
  bool mirror_ = false;
  bool failed_ = false;
  bool dropping_ = false;  // a mirror that stalled: takes only what fits at once
  std::vector<std::pair<bool, std::string>> held_;  // (for a terminal only, bytes)
  char pending_[kCapacity];
  std::atomic<size_t> begin_{0}, end_{0};  // read by flushOnSignal
};

}  // namespace korvale

#endif  // KORVALE_TERMINAL_SCREEN_WRITER_H_
