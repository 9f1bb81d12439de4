#ifndef KORVALE_KVSETUP_QUESTIONS_H_
#define KORVALE_KVSETUP_QUESTIONS_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "terminal/local_console.h"

namespace korvale {

// The kinds of question the setup dialogue asks. Each prints its prompt, reads the answer
// from the console and returns false when the keyboard's input ends before the answer is
// complete, the out-value then holding nothing of use.

// The access level of a typed answer of up to 3 characters: 255 when empty, otherwise the
// decimal number at its start (0 without digits), with anything below 0 or above 256 taken
// as 256.
int16_t levelFromAnswer(std::string_view answer);
bool askLevel(LocalConsole& console, std::string_view prompt, int16_t* level);

// A directory: up to 60 characters, letters a-z made upper case, a backslash appended when
// the answer does not end with one (an empty answer becomes a lone backslash).
bool askPath(LocalConsole& console, std::string_view prompt, std::string* field);

// A file name: up to 60 characters, letters a-z made upper case, nothing appended.
bool askFileName(LocalConsole& console, std::string_view prompt, std::string* field);

// A yes/no question answered by one key. Only the key that the prompt shows in lower case
// (N when yesByDefault, otherwise Y), in either case, changes the default; the answer is
// echoed as "Yes" or "No" followed by lineEnd.
bool askYesNo(LocalConsole& console, std::string_view prompt, bool yesByDefault, bool* yes,
              std::string_view lineEnd = "\n");

// The logging level of a key: the digits 0 to 5 give their value, any other key 5.
uint8_t logLevelFromKey(int key);
// Prints the prompt, reads one key and echoes the level with "%d\n".
bool askLogLevel(LocalConsole& console, std::string_view prompt, uint8_t* level);

// The time-out of a typed answer of up to 2 characters: 5 when empty, otherwise the decimal
// number at its start with 0 taken as 1, stored as its low 8 bits.
uint8_t timeoutFromAnswer(std::string_view answer);
bool askTimeout(LocalConsole& console, std::string_view prompt, uint8_t* minutes);

}  // namespace korvale

#endif  // KORVALE_KVSETUP_QUESTIONS_H_
