#ifndef KORVALE_TESTS_PTY_CALLER_H_
#define KORVALE_TESTS_PTY_CALLER_H_

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

#include "tests/program_runner.h"

namespace korvale {

// A caller on a pseudo-terminal: the test holds the master side, the program under test
// gets the slave as its line (by path, or as its terminal). Neither side is inherited by
// programs the test starts.
class PtyCaller {
 public:
  PtyCaller();
  ~PtyCaller();
  PtyCaller(const PtyCaller&) = delete;
  PtyCaller& operator=(const PtyCaller&) = delete;

  // The slave's path, e.g. /dev/pts/3.
  const std::string& linePath() const { return path_; }

  // Sends the caller's keys.
  void send(std::string_view bytes);
  // What has arrived from the program, read until `pattern` is among it or timeoutSeconds
  // pass; everything read so far (and not returned before).
  std::string readUntil(std::string_view pattern, int timeoutSeconds = 20);
  // What arrives until no slave descriptor is open (the program has ended, or has not
  // opened its line), or timeoutSeconds pass.
  std::string readToEnd(int timeoutSeconds = 30);
  // The caller hangs up: the master is closed.
  void hangUp();

 private:
  std::string read(std::string_view pattern, int timeoutSeconds);

  int master_ = -1;
  std::string path_;
};

// A program started in the background, for tests that act while it runs. Standard output
// and error go to files (so the program never waits on them); standard input is empty.
// With `terminal`, all three streams are that terminal instead, and it becomes the
// program's controlling terminal.
class BackgroundProgram {
 public:
  explicit BackgroundProgram(const ProgramRun& run, const std::string& terminal = {},
                             const std::vector<int>& inheritedFds = {});
  ~BackgroundProgram();
  BackgroundProgram(const BackgroundProgram&) = delete;
  BackgroundProgram& operator=(const BackgroundProgram&) = delete;

  // Waits for the end (killing the program after the run's time-out) and gives its result.
  ProgramResult finish();

 private:
  pid_t pid_ = -1;
  int timeoutSeconds_;
  std::string outputPath_, errorPath_;
};

}  // namespace korvale

#endif  // KORVALE_TESTS_PTY_CALLER_H_
