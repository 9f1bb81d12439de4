#ifndef KORVALE_HOST_TERMINAL_RESTORE_H_
#define KORVALE_HOST_TERMINAL_RESTORE_H_

namespace korvale {

// The settings of the terminals a program changes, put back however the program ends: by
// restoreTerminal, at exit(), and on every signal that ends the program (fatal_signals.h),
// after which the signal ends the program as it would have.
//
// A terminal is remembered once, under the descriptor first given for it; the settings
// kept are those it had then. Up to kMaxTerminals terminals are kept.

constexpr int kMaxTerminals = 8;

// Remembers the settings of the terminal on fd, when fd is a terminal not yet remembered.
// `resetText` (a string that lives for the program, or nullptr) is written to fd before the
// settings are put back, to undo what the program showed (colours). False when fd is no
// terminal or the table is full.
bool rememberTerminal(int fd, const char* resetText = nullptr);

// Puts back the remembered settings of the terminal remembered under fd, and forgets it.
// Nothing when fd was not remembered under that descriptor.
void restoreTerminal(int fd);

// Puts back every remembered terminal. Async-signal-safe.
void restoreTerminals();

}  // namespace korvale

#endif  // KORVALE_HOST_TERMINAL_RESTORE_H_
