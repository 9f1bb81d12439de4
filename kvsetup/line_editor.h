#ifndef KORVALE_KVSETUP_LINE_EDITOR_H_
#define KORVALE_KVSETUP_LINE_EDITOR_H_

#include <cstddef>
#include <string>

#include "terminal/local_console.h"

namespace korvale {

// Reads one line typed at the console into *line, which is emptied first, echoing each
// character kept. Backspace (8) takes back the last character ("\b \b"), and does nothing on
// an empty line; Enter (13) ends the line with "\n". Every other key byte is a character,
// control characters included: it is kept and echoed while the line holds fewer than
// maxLength characters and ignored without echo after that. A zero byte (the first half of
// an extended key) is echoed but adds nothing, so the key code after it is kept as an
// ordinary character. Returns false when the keyboard's input ends before Enter.
bool readLine(LocalConsole& console, std::string* line, size_t maxLength);

}  // namespace korvale

#endif  // KORVALE_KVSETUP_LINE_EDITOR_H_
