#ifndef KORVALE_POSTSCAN_DOOR_FILE_H_
#define KORVALE_POSTSCAN_DOOR_FILE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/caller_terminal.h"
#include "dos/dos_files.h"

namespace korvale {

// Who the caller is and what the caller may read.
struct CallerInfo {
  static constexpr size_t kGroupLettersMax = 29;

  std::string name1;          // line 3, trimmed and capitalised
  std::string name2;          // line 4, likewise
  uint8_t securityLevel = 0;  // line 6, low 8 bits
  std::string groupList;      // "@" and line 11, at most kGroupLettersMax letters after it
};

// The door file's full name: homePath followed directly by KORVALE.SYS.
std::string doorFileName(std::string_view homePath);

// Reads the door file KORVALE.SYS of homePath into caller and terminal. False when it cannot
// be opened or a read of it fails: a caller known only in part is no caller to serve. A file
// of fewer than twelve lines reads its missing lines as empty.
bool readDoorFile(DosFiles& files, std::string_view homePath, CallerInfo* caller,
                  CallerTerminal* terminal);

}  // namespace korvale

#endif  // KORVALE_POSTSCAN_DOOR_FILE_H_
