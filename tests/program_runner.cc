#include "tests/program_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>

namespace korvale {

std::string programPath(const std::string& program) {
  if (program.starts_with('/')) return program;
  return std::string(KORVALE_BIN_DIR) + "/" + program;
}

std::vector<std::string> programArguments(const ProgramRun& run) {
  std::vector<std::string> args{programPath(run.program)};
  args.insert(args.end(), run.arguments.begin(), run.arguments.end());
  return args;
}

void execProgram(const ProgramRun& run, std::vector<std::string>& args,
                 const std::vector<int>& inheritedFds) {
  for (int fd : inheritedFds) ::fcntl(fd, F_SETFD, 0);
  if (!run.directory.empty() && ::chdir(run.directory.c_str()) != 0) ::_exit(126);
  for (const auto& [name, value] : run.environment) ::setenv(name.c_str(), value.c_str(), 1);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  ::execv(argv[0], argv.data());
  ::_exit(127);
}

namespace {

// Runs args (a program's path first) as the run says.
ProgramResult runArguments(const ProgramRun& run, std::vector<std::string> args,
                           const std::vector<int>& inheritedFds) {
  int in[2], out[2], err[2];
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
    std::abort();
  }

  // A program that ends without reading all its input must not take the test down with it.
  ::signal(SIGPIPE, SIG_IGN);
  // The input is in the pipe before the program starts, as keys typed ahead are: a program
  // that polls for a key must never run ahead of a test that is slow to write it.
  ::fcntl(in[1], F_SETFL, O_NONBLOCK);
  size_t written = 0;
  while (written < run.input.size()) {
    const ssize_t n = ::write(in[1], run.input.data() + written, run.input.size() - written);
    if (n <= 0) break;  // the pipe is full: the rest goes in as the program reads
    written += static_cast<size_t>(n);
  }
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::signal(SIGPIPE, SIG_DFL);
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    ::setsid();  // no controlling terminal: the program's line is what the test gives it
    execProgram(run, args, inheritedFds);
  }
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);

  ProgramResult result;
  int inFd = in[1];
  if (written == run.input.size()) {
    ::close(inFd);
    inFd = -1;
  }
  int outFd = out[0], errFd = err[0];
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(run.timeoutSeconds);
  bool timedOut = false;
  while (outFd >= 0 || errFd >= 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timedOut = true;
      break;
    }
    pollfd fds[3] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}, {inFd, POLLOUT, 0}};
    if (::poll(fds, 3, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; ++i) {
      int& fd = i == 0 ? outFd : errFd;
      if (fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n > 0) {
        (i == 0 ? result.output : result.errors).append(buffer, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        ::close(fd);
        fd = -1;
      }
    }
    if (inFd >= 0 && fds[2].revents != 0) {
      const ssize_t n = ::write(inFd, run.input.data() + written, run.input.size() - written);
      if (n > 0) written += static_cast<size_t>(n);
      if (n < 0 && errno != EAGAIN && errno != EINTR) written = run.input.size();
      if (written == run.input.size()) {
        ::close(inFd);
        inFd = -1;
      }
    }
  }
  for (int fd : {inFd, outFd, errFd}) {
    if (fd >= 0) ::close(fd);
  }
  // A program that closed its output may still be running: it gets what is left of its time.
  int status = 0;
  const auto left =
      std::max(std::chrono::milliseconds(0), std::chrono::duration_cast<std::chrono::milliseconds>(
                                                 deadline - std::chrono::steady_clock::now()));
  if (!reapWithin(pid, left, &status)) timedOut = true;
  result.exitCode = (!timedOut && WIFEXITED(status)) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace

bool reapWithin(pid_t pid, std::chrono::milliseconds timeout, int* status) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    const pid_t done = ::waitpid(pid, status, WNOHANG);
    if (done == pid) return true;
    if (done < 0 && errno != EINTR) return false;
    if (std::chrono::steady_clock::now() >= deadline) break;
    ::usleep(2000);
  }
  ::kill(pid, SIGKILL);
  while (::waitpid(pid, status, 0) < 0 && errno == EINTR) {
  }
  return false;
}

ProgramResult runProgram(const ProgramRun& run) { return runProgram(run, {}); }

ProgramResult runProgram(const ProgramRun& run, const std::vector<int>& inheritedFds) {
  return runArguments(run, programArguments(run), inheritedFds);
}

ProgramResult runProgramAsNobody(const ProgramRun& run) {
  std::vector<std::string> args{"/usr/bin/setpriv", "--reuid=nobody", "--regid=nogroup",
                                "--clear-groups"};
  for (std::string& a : programArguments(run)) args.push_back(std::move(a));
  return runArguments(run, std::move(args), {});
}

}  // namespace korvale
