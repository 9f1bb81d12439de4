// Each case runs in a child process of its own, since the signals under test end it.
#include "process/fatal_signals.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>

#include "tests/program_runner.h"

namespace korvale {
namespace {

int gReportFd = -1;

// Safe in a signal handler. A report that does not arrive shows in the expectations, so the
// count written is not needed; a fortified write's count cannot be cast away with (void).
void report(char letter) {
  [[maybe_unused]] const ssize_t written = ::write(gReportFd, &letter, 1);
}

void reportA() {
  const int savedErrno = errno;
  report('a');
  errno = savedErrno;
}
void reportB() { report('b'); }

void markHandled(int) { report('h'); }

struct Ending {
  std::string report;  // what the cleanups and handlers wrote, in order
  int signal = 0;      // the signal that ended the child; 0 when it exited
  int exitCode = -1;
};

// Runs `child` in a child process whose cleanups write to a pipe, and waits (bounded) for
// its end.
template <typename Child>
Ending runChild(Child child) {
  Ending ending;
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return ending;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipeFds[0]);
    gReportFd = pipeFds[1];
    child();
    ::_exit(0);
  }
  ::close(pipeFds[1]);
  int status = 0;
  if (!reapWithin(pid, std::chrono::seconds(10), &status)) ADD_FAILURE() << "the child did not end";
  char buffer[64];
  ssize_t n;
  while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0) {
    ending.report.append(buffer, static_cast<size_t>(n));
  }
  ::close(pipeFds[0]);
  if (WIFSIGNALED(status)) ending.signal = WTERMSIG(status);
  if (WIFEXITED(status)) ending.exitCode = WEXITSTATUS(status);
  return ending;
}

TEST(FatalSignals, CleanupsRunNewestFirstAndTheSignalEndsTheProgram) {
  for (int signal : {SIGINT, SIGTERM, SIGQUIT, SIGHUP, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2,
                     SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGRTMIN + 1}) {
    SCOPED_TRACE(::strsignal(signal));
    const Ending ending = runChild([signal] {
      addFatalSignalCleanup(reportA);
      addFatalSignalCleanup(reportB);
      ::raise(signal);
      report('!');  // never reached
    });
    EXPECT_EQ(ending.report, "ba");
    EXPECT_EQ(ending.signal, signal);
  }
}

TEST(FatalSignals, ASecondSignalDuringCleanupNeitherRepeatsNorHidesTheFirst) {
  const Ending ending = runChild([] {
    addFatalSignalCleanup(reportA);
    addFatalSignalCleanup([] {
      ::raise(SIGINT);  // held back until the program ends by the first signal
      reportB();
    });
    ::raise(SIGTERM);
  });
  EXPECT_EQ(ending.report, "ba");
  EXPECT_EQ(ending.signal, SIGTERM);
}

TEST(FatalSignals, ASignalTheProgramIgnoresOrHandlesIsLeftToIt) {
  const Ending ignored = runChild([] {
    ::signal(SIGPIPE, SIG_IGN);
    addFatalSignalCleanup(reportA);
    ::raise(SIGPIPE);
  });
  EXPECT_EQ(ignored.report, "");
  EXPECT_EQ(ignored.exitCode, 0);

  const Ending handled = runChild([] {
    addFatalSignalCleanup(reportA);
    ::signal(SIGHUP, markHandled);  // a line taking over its caller's hang-up
    ::raise(SIGHUP);
  });
  EXPECT_EQ(handled.report, "h");
  EXPECT_EQ(handled.exitCode, 0);
}

TEST(FatalSignals, ActionsTheProgramHadStayExactlyAsTheyWere) {
  const Ending ending = runChild([] {
    ::signal(SIGHUP, SIG_IGN);  // as nohup starts a door
    struct sigaction own {};
    own.sa_handler = markHandled;
    own.sa_flags = SA_RESTART;
    sigemptyset(&own.sa_mask);
    sigaddset(&own.sa_mask, SIGUSR2);
    ::sigaction(SIGUSR1, &own, nullptr);
    addFatalSignalCleanup(reportA);
    struct sigaction hup {}, usr1 {};
    ::sigaction(SIGHUP, nullptr, &hup);
    ::sigaction(SIGUSR1, nullptr, &usr1);
    const bool same = hup.sa_handler == SIG_IGN && usr1.sa_handler == markHandled &&
                      (usr1.sa_flags & (SA_RESTART | SA_SIGINFO)) == SA_RESTART &&
                      sigismember(&usr1.sa_mask, SIGUSR2) == 1 &&
                      sigismember(&usr1.sa_mask, SIGTERM) == 0;
    // Nothing is held back once the handlers are in.
    sigset_t blocked;
    ::sigprocmask(SIG_BLOCK, nullptr, &blocked);
    ::_exit(same && sigismember(&blocked, SIGTERM) == 0 ? 0 : 4);
  });
  EXPECT_EQ(ending.exitCode, 0);
}

TEST(FatalSignals, TheTableHasItsLimit) {
  const Ending ending = runChild([] {
    for (int i = 0; i < kMaxFatalSignalCleanups; ++i) {
      if (!addFatalSignalCleanup(reportA)) ::_exit(2);
    }
    if (addFatalSignalCleanup(reportB)) ::_exit(3);
    ::raise(SIGUSR1);
  });
  EXPECT_EQ(ending.report, std::string(kMaxFatalSignalCleanups, 'a'));
  EXPECT_EQ(ending.signal, SIGUSR1);
}

}  // namespace
}  // namespace korvale
