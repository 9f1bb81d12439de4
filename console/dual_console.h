#ifndef KORVALE_CONSOLE_DUAL_CONSOLE_H_
#define KORVALE_CONSOLE_DUAL_CONSOLE_H_

#include <cstdint>
#include <string_view>

#include "console/caller_terminal.h"
#include "console/fossil.h"
#include "terminal/local_console.h"

namespace korvale {

// The console that shows every text to the caller, through the FOSSIL driver, and on the
// local screen at once. The caller's terminal is the run's one CallerTerminal record.
struct Console {
  const CallerTerminal& terminal;
  FossilInterrupt& fossil;
  LocalConsole& local;
};

// The text on both sides; nothing at all without carrier.
void consoleWrite(Console& console, std::string_view text);
// The text and CR LF on both sides (the caller gets them as two blocks); nothing without
// carrier.
void consoleWriteLine(Console& console, std::string_view text);
// Clears both screens: ANSI home-and-erase or a form feed for the caller; two empty lines
// when the caller does not want screens cleared.
void consoleClear(Console& console);
// The caller's key, or the local keyboard's for a local caller; 0 when none waits or
// carrier is gone.
uint8_t consolePollKey(Console& console);
// An ANSI colour for the caller and the matching PC attribute locally; nothing without ANSI.
void consoleSetColour(Console& console, int16_t bright, int16_t blink, int16_t foreground,
                      int16_t background);
// Plain colour again; for a remote caller a 3-second pause and the port released.
void consoleClose(Console& console);

}  // namespace korvale

#endif  // KORVALE_CONSOLE_DUAL_CONSOLE_H_
