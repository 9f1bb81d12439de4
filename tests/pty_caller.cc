/*
 * Drives a program under test from outside. PtyCaller opens a pseudo-terminal, keeps the master
 * and hands out the slave's path; send writes keys, and read gathers output until a pattern
 * appears, the slave side ends or a deadline passes. BackgroundProgram forks a child into its own
 * session. Its streams go either to a terminal that becomes its controlling terminal, or to
 * /dev/null and two files in a fresh temporary directory, and it then execs through execProgram.
 * finish reaps the child within the run's time-out and reads both files; the destructor calls
 * finish if still needed, then removes the files and directory.
 */
#include "tests/pty_caller.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace korvale {

namespace {

using Clock = std::chrono::steady_clock;

// The time left is clamped to 0 once the deadline has passed, because a negative timeout would
// make poll wait forever.
int millisecondsUntil(Clock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

PtyCaller::PtyCaller() {
  int slave = -1;
  char name[256];
  // On failure the whole test process aborts. The master is then marked close-on-exec, so programs
  // the test starts never inherit it.
  if (::openpty(&master_, &slave, name, nullptr, nullptr) != 0) std::abort();
  ::fcntl(master_, F_SETFD, FD_CLOEXEC);
  // The program opens the slave itself; with no one else holding it, the program's end
  // is the end of the line.
  ::close(slave);
  path_ = name;
}

PtyCaller::~PtyCaller() { hangUp(); }

void PtyCaller::send(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(master_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    // A write that fails (other than EINTR) or writes nothing drops the rest of bytes without
    // reporting it.
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

std::string PtyCaller::read(std::string_view pattern, int timeoutSeconds) {
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(timeoutSeconds);
  std::string got;
  // An empty pattern never counts as found, so readToEnd loops until the slave side ends or the
  // deadline passes.
  while (master_ >= 0 && (pattern.empty() || got.find(pattern) == std::string::npos)) {
    pollfd p{master_, POLLIN, 0};
    const int ready = ::poll(&p, 1, millisecondsUntil(deadline));
    if (ready < 0 && errno == EINTR) continue;
    // Zero means the deadline passed with nothing to read.
    if (ready <= 0) break;
    char buffer[4096];
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // EIO: no slave is open. At the end that is the end; while waiting for a pattern the
      // program may not have opened its line yet.
      if (pattern.empty() || millisecondsUntil(deadline) == 0) break;
      ::usleep(10000);
      continue;
    }
    // Bytes accumulate across reads, so a pattern split over two reads is still found.
    got.append(buffer, static_cast<size_t>(n));
  }
  return got;
}

std::string PtyCaller::readUntil(std::string_view pattern, int timeoutSeconds) {
  return read(pattern, timeoutSeconds);
}

std::string PtyCaller::readToEnd(int timeoutSeconds) { return read({}, timeoutSeconds); }

void PtyCaller::hangUp() {
  if (master_ >= 0) ::close(master_);
  master_ = -1;
}

BackgroundProgram::BackgroundProgram(const ProgramRun& run, const std::string& terminal,
                                     const std::vector<int>& inheritedFds)
    : timeoutSeconds_(run.timeoutSeconds) {
  // mkdtemp rewrites the XXXXXX in place, so the name must be a writable array. Both stream files
  // live inside this directory.
  char directory[] = "/tmp/korvale-background-XXXXXX";
  if (::mkdtemp(directory) == nullptr) std::abort();
  outputPath_ = std::string(directory) + "/output";
  errorPath_ = std::string(directory) + "/errors";
  std::vector<std::string> args = programArguments(run);

  pid_ = ::fork();
  // The parent returns here with pid_ set. A failed fork leaves -1, which finish and the
  // destructor treat as nothing to wait for.
  if (pid_ != 0) return;
  ::setsid();
  if (!terminal.empty()) {
    // A session leader opening a terminal makes it its controlling terminal.
    const int fd = ::open(terminal.c_str(), O_RDWR);
    // Exit status 125 marks a terminal the child could not open.
    if (fd < 0) ::_exit(125);
    ::ioctl(fd, TIOCSCTTY, 0);
    for (int stream : {0, 1, 2}) ::dup2(fd, stream);
    // The original descriptor is closed only when it is not itself one of the three standard
    // streams.
    if (fd > 2) ::close(fd);
  } else {
    const int in = ::open("/dev/null", O_RDONLY);
    const int out = ::open(outputPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open(errorPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
  }
  execProgram(run, args, inheritedFds);
}

BackgroundProgram::~BackgroundProgram() {
  if (pid_ > 0) finish();
  std::remove(outputPath_.c_str());
  std::remove(errorPath_.c_str());
  // The directory is recovered by cutting outputPath_ at its last slash. It can only be removed
  // once both files are gone.
  const std::string directory = outputPath_.substr(0, outputPath_.rfind('/'));
  ::rmdir(directory.c_str());
}

ProgramResult BackgroundProgram::finish() {
  ProgramResult result;
  if (pid_ <= 0) return result;
  int status = 0;
  const bool ended = reapWithin(pid_, std::chrono::seconds(timeoutSeconds_), &status);
  pid_ = -1;
  result.exitCode = ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // The files are read only after reaping, so they hold all the child wrote. In terminal mode they
  // were never created, and readFile yields empty strings.
  result.output = readFile(outputPath_);
  result.errors = readFile(errorPath_);
  return result;
}

}  // namespace korvale
