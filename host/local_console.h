#ifndef KORVALE_HOST_LOCAL_CONSOLE_H_
#define KORVALE_HOST_LOCAL_CONSOLE_H_

#include <cstdint>
#include <string_view>

namespace korvale {

// The local screen and keyboard of the machine the board runs on.
class LocalConsole {
 public:
  virtual ~LocalConsole() = default;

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
  // the PC scan code for an extended key. -1 when the keyboard's input has ended.
  virtual int readKey() = 0;
  // Waits whole seconds.
  virtual void pause(unsigned seconds) = 0;
  // Chooses the screen once the door file has named the caller's port (-1 for a caller at
  // the local keyboard, or a run without a caller); what was shown before is held until
  // then. A console whose screen is fixed keeps it.
  virtual void placeScreen(int callerPort) = 0;
  // Brings a screen that someone watches up to date; elsewhere text may gather until the
  // program waits or ends.
  virtual void refresh() = 0;
};

}  // namespace korvale

#endif  // KORVALE_HOST_LOCAL_CONSOLE_H_
