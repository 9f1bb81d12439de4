#ifndef KORVALE_CONSOLE_CALLER_TERMINAL_H_
#define KORVALE_CONSOLE_CALLER_TERMINAL_H_

#include <cstdint>

namespace korvale {

// Where the caller is and what the caller's terminal takes; filled from the door file.
struct CallerTerminal {
  int16_t fossilPort = 0;      // FOSSIL port of the caller's line; -1 for no serial port
  bool localOnly = false;      // the caller sits at the local keyboard (fossilPort is -1)
  bool ansiEnabled = false;    // "Q": ANSI escape sequences
  bool colourEnabled = false;  // "R": ANSI colours
  bool clearEnabled = false;   // "X": screens are cleared
};

}  // namespace korvale

#endif  // KORVALE_CONSOLE_CALLER_TERMINAL_H_
