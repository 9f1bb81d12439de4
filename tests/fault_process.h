#ifndef KORVALE_TESTS_FAULT_PROCESS_H_
#define KORVALE_TESTS_FAULT_PROCESS_H_

#include <sys/types.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace korvale {

// A built program started for a fault test, which may kill it at any moment. Its standard
// streams are the descriptors given (-1: /dev/null, kClosed: closed); it gets a session of
// its own and no controlling terminal, and inherits no other descriptor of the test.
class FaultProcess {
 public:
  static constexpr int kClosed = -2;

  FaultProcess(const std::string& program, const std::vector<std::string>& arguments,
               const std::string& directory, const std::map<std::string, std::string>& environment,
               int input = -1, int output = -1, int errors = -1);
  ~FaultProcess();  // kills a program still running
  FaultProcess(const FaultProcess&) = delete;
  FaultProcess& operator=(const FaultProcess&) = delete;

  void kill(int signal);
  // Waits up to the time-out for the end. True when the program has ended; then *exitCode is
  // its exit code, or -1 when a signal ended it.
  bool wait(std::chrono::milliseconds timeout, int* exitCode);
  // True while the program has not ended.
  bool running();

 private:
  pid_t pid_ = -1;
  bool reaped_ = false;
  int status_ = 0;
};

}  // namespace korvale

#endif  // KORVALE_TESTS_FAULT_PROCESS_H_
