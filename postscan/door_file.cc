/*
 * Reads the door file in a fixed order, line by line, into the caller's names, security level and
 * group list and into the terminal's port and display switches.
 */
#include "postscan/door_file.h"

#include <algorithm>

#include "dos/text_reader.h"
#include "text/text.h"

namespace korvale {

std::string doorFileName(std::string_view homePath) {
  return std::string(homePath) + "KORVALE.SYS";
}

bool readDoorFile(DosFiles& files, std::string_view homePath, CallerInfo* caller,
                  CallerTerminal* terminal) {
  terminal->localOnly = false;
  auto file = files.open(doorFileName(homePath), OpenMode::kRead);
  if (file == nullptr) return false;
  TextReader reader(*file);
  std::string line;
  // take returns the one shared buffer, so each result must be used or copied before the next
  // call.
  auto take = [&](size_t limit) -> std::string& {
    reader.readLine(limit, &line);
    // A NUL read from the file ends the text, as it would in a C string.
    line.resize(std::min(line.size(), line.find('\0')));
    return line;
  };

  const int16_t portNumber = parseDecimal(take(49));
  take(49);
  caller->name1 = take(35);
  trimAndCapitalize(caller->name1, true);
  caller->name2 = take(35);
  trimAndCapitalize(caller->name2, true);
  take(99);
  caller->securityLevel = static_cast<uint8_t>(parseDecimal(take(99)) & 0xFF);
  for (int i = 7; i <= 10; ++i) take(99);
  std::string groups = take(98);
  trimAndCapitalize(groups, false);
  caller->groupList.assign(1, '@');  // not = "@": GCC 12 warns wrongly there
  caller->groupList.append(groups, 0, CallerInfo::kGroupLettersMax);
  std::string switches = take(99);
  trimAndCapitalize(switches, false);
  // These letters only switch features on, so flags that are already set stay set.
  for (char c : switches) {
    if (c == 'Q') terminal->ansiEnabled = true;
    if (c == 'R') terminal->colourEnabled = true;
    if (c == 'X') terminal->clearEnabled = true;
  }

  // A failed read returns false, but caller and terminal may already hold the lines read so far.
  if (reader.failed()) return false;

  // A port line of 1 gives fossil port 0, while 0 or less gives -1 and a local caller.
  const int port = portNumber - 1;  // not 16-bit: -32768 must not wrap to a port
  terminal->fossilPort = static_cast<int16_t>(port);
  if (port < 0) {
    terminal->localOnly = true;
    terminal->fossilPort = -1;
  }
  return true;
}

}  // namespace korvale
