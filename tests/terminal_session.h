#ifndef KORVALE_TESTS_TERMINAL_SESSION_H_
#define KORVALE_TESTS_TERMINAL_SESSION_H_

#include <sys/types.h>
#include <termios.h>

#include <string>
#include <vector>

#include "tests/program_runner.h"

namespace korvale {

// A program with its standard input, output and error on a pseudo-terminal that is its
// controlling terminal, leading a session of its own as a terminal emulator starts a shell.
// The test holds the master side and a slave descriptor of its own (to read the settings);
// neither is inherited. Every wait is bounded by the run's time-out.
class TerminalSession {
 public:
  // Runs `args` (a path, then the arguments) in the run's directory and environment.
  TerminalSession(const ProgramRun& run, std::vector<std::string> args,
                  const std::vector<int>& inheritedFds = {});
  // Runs the run's program.
  explicit TerminalSession(const ProgramRun& run);
  ~TerminalSession();  // kills a program still running
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // The terminal's settings before the program started, and now.
  const termios& settingsAtStart() const { return atStart_; }
  termios settings() const;
  // The terminal's foreground process group; -1 when it cannot be told.
  pid_t foregroundGroup() const;

  void type(const std::string& keys);
  // Reads what the terminal shows until `text` has appeared since `from` (true), or the
  // program has ended or the time-out passed (false).
  bool waitFor(const std::string& text, size_t from = 0);
  void kill(int signal);
  // Waits for the program's end, reading what it shows. Its exit code; -1 when a signal
  // ended it (see endingSignal) or it did not end in time (then it is killed).
  int wait();
  int endingSignal() const { return signal_; }

  const std::string& shown() const { return shown_; }

 private:
  static constexpr int kRunning = -2;
  // Reads what has come within timeoutMs; false when nothing came.
  bool readSome(int timeoutMs);

  int master_ = -1, slave_ = -1;
  pid_t pid_ = -1;
  int timeoutSeconds_;
  int exitCode_ = kRunning;
  int signal_ = 0;
  termios atStart_{};
  std::string shown_;
};

// Whether two settings match in their flags and control characters.
bool sameTerminalSettings(const termios& a, const termios& b);

}  // namespace korvale

#endif  // KORVALE_TESTS_TERMINAL_SESSION_H_
