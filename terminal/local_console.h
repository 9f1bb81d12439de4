#ifndef KORVALE_TERMINAL_LOCAL_CONSOLE_H_
#define KORVALE_TERMINAL_LOCAL_CONSOLE_H_

#include <cstdint>
#include <string_view>

namespace korvale {

// What readKey gives once the sysop has asked to leave (see takeKeyboard).
constexpr int kLeaveKey = -2;

// The caller's line, as far as the screen's place depends on it.
enum class CallerLine {
  kNone,             // a caller at the local keyboard, or a run without a caller
  kRemote,           // a remote caller on a line of its own
  kStandardStreams,  // a remote caller on standard input and output
};

// The local screen and keyboard of the machine the board runs on. Until takeScreen or
// takeKeyboard is called, it leaves the settings of every terminal as they are.
class LocalConsole {
 public:
  virtual ~LocalConsole() = default;

  // The screen as the PC's video console from now on: LF moves down without returning to
  // the first column.
  virtual void takeScreen() = 0;
  // The keyboard key by key from now on: no echo, no line buffering, Ctrl-C is a key (the
  // stop key of a terminal still stops the run). With
  // `ctrlBackslashLeaves`, Ctrl-\ typed at a terminal is no key but the sysop's way out.
  virtual void takeKeyboard(bool ctrlBackslashLeaves) = 0;

  // Shows text in the current attribute: CR returns to the first column, LF moves down
  // without changing the column, BS moves one column left, BEL beeps.
  virtual void write(std::string_view text) = 0;
  // Blanks the screen in the current attribute and puts the cursor top left.
  virtual void clear() = 0;
  // Sets the PC text attribute: foreground bits 0-2 (blue, green, red), 08h bright,
  // background bits 4-6, 80h blink.
  virtual void setAttribute(uint8_t attribute) = 0;
  // True when a key is waiting; never waits.
  virtual bool keyWaiting() = 0;
  // The next key without echo, waiting for it: 13 for Enter, 8 for Backspace, 0 followed by
  // the PC scan code for an extended key. -1 when the keyboard's input has ended, kLeaveKey
  // once the sysop has asked to leave; either stays so.
  virtual int readKey() = 0;
  // Waits whole seconds.
  virtual void pause(unsigned seconds) = 0;
  // Chooses the screen once the door file has named the caller's line; what was shown
  // before is held until then. A console whose screen is fixed keeps it.
  virtual void placeScreen(CallerLine caller) = 0;
  // Brings a screen that someone watches up to date; elsewhere text may gather until the
  // program waits or ends.
  virtual void refresh() = 0;
};

}  // namespace korvale

#endif  // KORVALE_TERMINAL_LOCAL_CONSOLE_H_
