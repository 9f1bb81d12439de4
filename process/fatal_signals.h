#ifndef KORVALE_PROCESS_FATAL_SIGNALS_H_
#define KORVALE_PROCESS_FATAL_SIGNALS_H_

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

// From inside the handler of `signal`: gives the signal its default action and delivers it
// now, so the program ends (or stops) here by that signal. Returns only where the default
// action lets the program go on (a stop, once it is continued); the handler is then no
// longer installed. Async-signal-safe.
void takeDefaultAction(int signal);

}  // namespace korvale

#endif  // KORVALE_PROCESS_FATAL_SIGNALS_H_
