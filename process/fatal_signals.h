#ifndef KORVALE_PROCESS_FATAL_SIGNALS_H_
#define KORVALE_PROCESS_FATAL_SIGNALS_H_

#include <signal.h>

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

// Gives `signal` the action unless the program ignores it (as under nohup) or handles it
// itself; such a signal keeps its action exactly. One call, a second where the action is
// kept. The caller holds the signal off meanwhile, so that it never meets an action that is
// not to be its own: an ignored one is dropped when its ignoring is put back, a handled one
// reaches its own handler after.
void setUnlessTaken(int signal, const struct sigaction& action);

// From inside the handler of `signal`: gives the signal its default action and delivers it
// now, so the program ends (or stops) here by that signal. Returns only where the default
// action lets the program go on (a stop, once it is continued); the handler is then no
// longer installed. Async-signal-safe.
void takeDefaultAction(int signal);

}  // namespace korvale

#endif  // KORVALE_PROCESS_FATAL_SIGNALS_H_
