#ifndef KORVALE_TESTS_PROGRAM_RUNNER_H_
#define KORVALE_TESTS_PROGRAM_RUNNER_H_

#include <sys/types.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace korvale {

// A built program run as a sysop would run it, in a board directory.
struct ProgramRun {
  std::string program;  // name in the build's bin/ directory, or an absolute path
  std::vector<std::string> arguments;
  std::string directory;                           // the working directory
  std::map<std::string, std::string> environment;  // added to (or replacing) the test's own
  std::string input;                               // standard input, then end of input
  int timeoutSeconds = 30;
};

struct ProgramResult {
  int exitCode = -1;  // -1 when killed by a signal or the time-out
  std::string output;
  std::string errors;
};

ProgramResult runProgram(const ProgramRun& run);
// The same, with the test's descriptors `inheritedFds` open in the program as they are (a
// caller's socket handed over as a board does).
ProgramResult runProgram(const ProgramRun& run, const std::vector<int>& inheritedFds);

// The same run as the user nobody (group nogroup, no other groups), started through setpriv,
// for tests that need a run without root's rights; only root can start it.
ProgramResult runProgramAsNobody(const ProgramRun& run);

// The path of a built program, or program itself when that is an absolute path.
std::string programPath(const std::string& program);

// The argument vector of a run: the program's path, then its arguments. Made before fork.
std::vector<std::string> programArguments(const ProgramRun& run);

// In a forked child whose standard streams are set up: keeps inheritedFds open across exec,
// enters the run's directory and environment, and executes args. Never returns.
[[noreturn]] void execProgram(const ProgramRun& run, std::vector<std::string>& args,
                              const std::vector<int>& inheritedFds);

// Waits up to `timeout` for the child `pid` to end: true, with its wait status in *status.
// A child still running then is killed and reaped, and the answer is false.
bool reapWithin(pid_t pid, std::chrono::milliseconds timeout, int* status);

}  // namespace korvale

#endif  // KORVALE_TESTS_PROGRAM_RUNNER_H_
