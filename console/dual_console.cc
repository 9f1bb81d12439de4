/*
 * Mirrors console output to the caller's line through the FOSSIL functions and to the local
 * screen, and reads keys from whichever side the caller sits on. Text writes and key polls test
 * carrier first and do nothing once it drops; colour and clear skip that test. A local caller has
 * port -1, which fossilCarrier counts as carrier present, so local output always shows.
 */
#include "console/dual_console.h"

#include <string>

namespace korvale {

namespace {

// SGR parameter text for each side, with the PC attribute bits: foreground in the low nibble,
// background in the high.
struct Colour {
  const char* foreground;
  uint8_t localForeground;
  const char* background;
  uint8_t localBackground;
};

// ANSI colour order; the local values are the PC's (blue, green, red bits).
constexpr Colour kColours[8] = {
    {";30", 0, ";40", 0x00}, {";31", 4, ";41", 0x40}, {";32", 2, ";42", 0x20},
    {";33", 6, ";43", 0x60}, {";34", 1, ";44", 0x10}, {";35", 5, ";45", 0x50},
    {";36", 3, ";46", 0x30}, {";37", 7, ";47", 0x70},
};

bool carrier(Console& console) {
  return fossilCarrier(console.fossil, console.terminal.fossilPort) != 0;
}

}  // namespace

void consoleWrite(Console& console, std::string_view text) {
  if (!carrier(console)) return;
  if (!console.terminal.localOnly)
    fossilWriteString(console.fossil, console.terminal.fossilPort, text);
  console.local.write(text);
}

void consoleWriteLine(Console& console, std::string_view text) {
  if (!carrier(console)) return;
  if (!console.terminal.localOnly) {
    fossilWriteString(console.fossil, console.terminal.fossilPort, text);
    fossilWriteString(console.fossil, console.terminal.fossilPort, "\r\n");
  }
  console.local.write(text);
  console.local.write("\r\n");
}

void consoleClear(Console& console) {
  // Without X the caller gets two CR LF lines, only while carrier holds, and the local screen is
  // not cleared.
  if (!console.terminal.clearEnabled) {
    consoleWriteLine(console, "");
    consoleWriteLine(console, "");
    return;
  }
  fossilWriteString(console.fossil, console.terminal.fossilPort,
                    console.terminal.ansiEnabled ? "\x1b[H\x1b[2J" : "\f");
  console.local.clear();
}

uint8_t consolePollKey(Console& console) {
  // The search polls once an area: the sysop watching sees each area as it is searched.
  console.local.refresh();
  if (!carrier(console)) return 0;
  if (!console.terminal.localOnly)
    return fossilReadKey(console.fossil, console.terminal.fossilPort);
  if (!console.local.keyWaiting()) return 0;
  const int key = console.local.readKey();
  // A negative key and a key of 0 both read as none.
  return key < 0 ? 0 : static_cast<uint8_t>(key);
}

void consoleSetColour(Console& console, int16_t bright, int16_t blink, int16_t foreground,
                      int16_t background) {
  if (!console.terminal.ansiEnabled) return;
  std::string sequence = "\x1b[0";
  uint8_t attribute = 0;
  // attribute gathers PC bits: blink 0x80, bright 0x08. Bright, blink, 4 on 1 gives
  // \x1b[0;5;1;34;41m and 0x80+0x08+0x01+0x40 = 0xC9.
  if (blink != 0) {
    sequence += ";5";
    attribute += 0x80;
  }
  if (bright != 0) {
    sequence += ";1";
    attribute += 0x08;
  }
  if (!console.terminal.colourEnabled) {
    attribute += 0x07;
  } else {
    // Foreground outside 0..6 means white and background outside 1..7 black, so 9 on 8 gives
    // \x1b[0;37;40m and 0x07.
    const Colour& fg = kColours[foreground >= 0 && foreground <= 6 ? foreground : 7];
    const Colour& bg = kColours[background >= 1 && background <= 7 ? background : 0];
    sequence += fg.foreground;
    attribute += fg.localForeground;
    sequence += bg.background;
    attribute += bg.localBackground;
  }
  sequence += "m";
  // No carrier test: the colour is sent even after a hang-up.
  fossilWriteString(console.fossil, console.terminal.fossilPort, sequence);
  console.local.setAttribute(attribute);
}

void consoleClose(Console& console) {
  consoleSetColour(console, 0, 0, 7, 0);
  if (console.terminal.localOnly) return;
  console.local.pause(3);
  fossilDeinit(console.fossil, console.terminal.fossilPort);
}

}  // namespace korvale
