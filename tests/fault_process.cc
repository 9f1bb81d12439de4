/*
 * Starts a built program in a forked child and follows it until it has been reaped. The child's
 * standard streams are the descriptors given, /dev/null, or closed, and it runs in a session of
 * its own. The constructor builds argv and the merged environment before forking. running() polls
 * waitpid without blocking and keeps the status once the child has ended; wait() and the
 * destructor build on it. reaped_ keeps kill() and the destructor from signalling a pid that has
 * already been reaped. The destructor sends SIGKILL to a child still unreaped and waits up to ten
 * seconds for it.
 */
#include "tests/fault_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <thread>

#include "tests/program_runner.h"

extern char** environ;

namespace korvale {

FaultProcess::FaultProcess(const std::string& program, const std::vector<std::string>& arguments,
                           const std::string& directory,
                           const std::map<std::string, std::string>& environment, int input,
                           int output, int errors) {
  // Everything the child needs is made before the fork: a test may run programs from several
  // threads, and the child of a threaded process may only make plain system calls.
  const std::string path = programPath(program);
  std::vector<std::string> args{path};
  args.insert(args.end(), arguments.begin(), arguments.end());
  std::vector<std::string> variables;
  // Inherited variables whose name is also in `environment` are dropped, so the given value is the
  // only one; an entry without '=' is compared by its whole text, since find gives npos and substr
  // then takes everything.
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    if (environment.count(entry.substr(0, entry.find('='))) == 0) variables.push_back(entry);
  }
  for (const auto& [name, value] : environment) variables.push_back(name + "=" + value);
  std::vector<char*> argv, envp;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (std::string& v : variables) envp.push_back(v.data());
  envp.push_back(nullptr);
  // O_CLOEXEC keeps /dev/null from outliving execve; the parent closes its copy right after the
  // fork.
  const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);

  pid_ = ::fork();
  if (pid_ < 0) std::abort();
  if (pid_ != 0) {
    ::close(null);
    return;
  }
  ::setsid();
  const int streams[] = {input, output, errors};
  for (int fd = 0; fd < 3; ++fd) {
    if (streams[fd] == kClosed) {
      ::close(fd);
    } else {
      ::dup2(streams[fd] >= 0 ? streams[fd] : null, fd);
    }
  }
  // Nothing else of the test's: a descriptor held here would keep a line open.
  for (int fd = 3; fd < 1024; ++fd) ::close(fd);
  ::signal(SIGPIPE, SIG_DFL);
  // A failed chdir exits with 126 and a failed execve with 127, so wait() can tell which of the
  // two steps failed.
  if (!directory.empty() && ::chdir(directory.c_str()) != 0) ::_exit(126);
  ::execve(path.c_str(), argv.data(), envp.data());
  ::_exit(127);
}

FaultProcess::~FaultProcess() {
  if (!reaped_) {
    ::kill(pid_, SIGKILL);
    int exitCode = 0;
    wait(std::chrono::seconds(10), &exitCode);
  }
}

void FaultProcess::kill(int signal) {
  if (!reaped_) ::kill(pid_, signal);
}

bool FaultProcess::running() {
  if (reaped_) return false;
  const pid_t done = ::waitpid(pid_, &status_, WNOHANG);
  if (done == pid_) reaped_ = true;
  return !reaped_;
}

bool FaultProcess::wait(std::chrono::milliseconds timeout, int* exitCode) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (running()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  *exitCode = WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
  return true;
}

}  // namespace korvale
