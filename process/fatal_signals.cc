#include "process/fatal_signals.h"

#include <atomic>
#include <cerrno>

namespace korvale {

namespace {

// Every signal whose default action ends the program, with or without a core; the
// real-time signals end it too.
constexpr int kFatalSignals[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT,
                                 SIGBUS,  SIGFPE,  SIGUSR1,   SIGSEGV, SIGUSR2, SIGPIPE,
                                 SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU, SIGXFSZ, SIGVTALRM,
                                 SIGPROF, SIGIO,   SIGPWR,    SIGSYS};

// The program-wide table that a signal handler must reach: nothing else can hold it.
std::atomic<FatalSignalCleanup> gCleanups[kMaxFatalSignalCleanups];
std::atomic<int> gCleanupCount{0};
std::atomic<bool> gCleanedUp{false};
std::atomic<bool> gInstalled{false};

void onFatalSignal(int signal) {
  const int savedErrno = errno;
  if (!gCleanedUp.exchange(true)) {
    for (int i = gCleanupCount.load(); i-- > 0;) {
      if (FatalSignalCleanup cleanup = gCleanups[i].load()) cleanup();
    }
  }
  takeDefaultAction(signal);
  errno = savedErrno;
}

template <typename Visit>
void forEachFatalSignal(Visit visit) {
  for (int signal : kFatalSignals) visit(signal);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) visit(signal);
}

void installHandlers() {
  if (gInstalled.exchange(true)) return;
  sigset_t fatal;
  sigemptyset(&fatal);
  forEachFatalSignal([&](int signal) { sigaddset(&fatal, signal); });
  struct sigaction action {};
  action.sa_handler = onFatalSignal;
  action.sa_mask = fatal;  // one signal's clean-up is never cut into by another's
  sigset_t before;
  ::sigprocmask(SIG_BLOCK, &fatal, &before);
  forEachFatalSignal([&](int signal) { setUnlessTaken(signal, action); });
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
}

}  // namespace

void setUnlessTaken(int signal, const struct sigaction& action) {
  // The call that sets the action also gives the one it replaces.
  struct sigaction old {};
  if (::sigaction(signal, &action, &old) != 0) return;
  if ((old.sa_flags & SA_SIGINFO) != 0 || old.sa_handler != SIG_DFL) {
    ::sigaction(signal, &old, nullptr);
  }
}

void takeDefaultAction(int signal) {
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  ::sigaction(signal, &byDefault, nullptr);
  ::raise(signal);
  // The raised signal is blocked while its handler runs; letting it through acts on it
  // here, by the signal it was sent.
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
}

bool addFatalSignalCleanup(FatalSignalCleanup cleanup) {
  const int slot = gCleanupCount.load();
  if (slot >= kMaxFatalSignalCleanups) return false;
  gCleanups[slot].store(cleanup);
  gCleanupCount.store(slot + 1);
  installHandlers();
  return true;
}

}  // namespace korvale
