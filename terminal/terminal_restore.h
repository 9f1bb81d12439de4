#ifndef KORVALE_TERMINAL_TERMINAL_RESTORE_H_
#define KORVALE_TERMINAL_TERMINAL_RESTORE_H_

#include <termios.h>

namespace korvale {

// The terminals a program changes for its run. Each goes back to the settings it had before
// the first change however the program ends: by restoreTerminal, at exit(), and on every
// signal that ends the program (fatal_signals.h), with TCSANOW so that output nobody reads
// cannot hold the restore up.
//
// The program's controlling terminal is changed only from its foreground process group: a
// run in the background changes nothing there (and so is never stopped for it) until a
// SIGCONT finds it in the foreground, its restore at the end included (a run stopped and
// continued in the background leaves the settings of whatever holds the terminal now). A
// stop (SIGTSTP, SIGTTIN, SIGTTOU) puts that terminal back before the program stops;
// SIGCONT in the foreground gives it the run's settings again.
//
// A terminal is known by its device, whichever descriptor names it. Up to kMaxTerminals.

constexpr int kMaxTerminals = 8;

// What the run makes of a terminal's settings.
using TerminalChange = void (*)(termios* settings);

// How a terminal is let go.
enum class LetGo {
  kAsFound,
  kWithoutHangUp,  // a line the program opened: HUPCL off, so its close leaves DTR alone
};

// Applies `change` to the run's settings of the terminal on fd (the settings it has now, the
// first time). `resetText` (a string that lives for the program, or nullptr) is written to
// fd, when it takes it at once, before the settings go back, to undo what the program showed
// (colours). False when fd is no terminal or the table is full.
bool changeTerminal(int fd, TerminalChange change, const char* resetText = nullptr,
                    LetGo letGo = LetGo::kAsFound);

// Sets up the restore at exit() and on the signals, once (changeTerminal does it too). End-
// of-program work registered after this call runs before the restore.
void prepareTerminalRestore();

// Gives every terminal the run changed its settings again where they are not there and the
// run is in that terminal's foreground now: brought there with fg, a job that was running in
// the background gets no SIGCONT. Costs no system call while every terminal has them.
void retakeTerminals();

// Puts back the terminal on fd and forgets it. Nothing when the run never changed it.
void restoreTerminal(int fd);

// Puts back every terminal the run changed. Async-signal-safe.
void restoreTerminals();

}  // namespace korvale

#endif  // KORVALE_TERMINAL_TERMINAL_RESTORE_H_
