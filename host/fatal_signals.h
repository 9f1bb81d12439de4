#ifndef KORVALE_HOST_FATAL_SIGNALS_H_
#define KORVALE_HOST_FATAL_SIGNALS_H_

namespace korvale {

// Work to do before the program ends by a signal whose default action ends it.
using FatalSignalCleanup = void (*)();  // must be async-signal-safe

constexpr int kMaxFatalSignalCleanups = 8;

// Registers `cleanup`, run on every signal whose default action ends the program (SIGINT,
// SIGTERM, SIGQUIT, SIGHUP, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, ...) before that signal
// ends the program by its default action, so the parent sees the real cause. Cleanups run
// newest first, each once. A signal the program ignores or handles itself when the first
// cleanup is registered is left alone, and so is one it takes over later (a stdio line's
// SIGHUP): the program then decides what that signal does. Work at a normal exit is the
// caller's own (atexit). False when the table is full.
bool addFatalSignalCleanup(FatalSignalCleanup cleanup);

}  // namespace korvale

#endif  // KORVALE_HOST_FATAL_SIGNALS_H_
